#pragma once

#include <QLabel>
#include <QString>

#include "TollwardUI/Kit/Style.hpp"

namespace tollward {

// Outside text (an app name) on one line, as plain text, its line breaks shown as spaces: where
// the row is too narrow it ends in "…" instead of widening the view. Screen readers get the
// whole text.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, Style::TextStyle style, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const noexcept { return full_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
};

}  // namespace tollward
