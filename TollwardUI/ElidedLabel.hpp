#pragma once

#include <QLabel>
#include <QString>

namespace tollward {

// A one-line plain-text label that shows as much of its text as its width allows, ending in
// "…" when cut: app names from outside may be longer than a panel row. It asks for the whole
// text's width and can shrink to almost nothing; screen readers get the whole text.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const noexcept { return full_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString full_;
};

}  // namespace tollward
