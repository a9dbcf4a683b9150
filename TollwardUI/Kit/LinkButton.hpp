#pragma once

#include <QAbstractButton>
#include <QString>

namespace tollward {

// A button drawn as a link: its text alone, in the link colour (or the secondary text colour),
// underlined while the pointer is over it. The text is drawn as given, with no mnemonic, so an
// "&" shows as itself.
class LinkButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);

    void setSecondary(bool secondary);
    // Sets the text and the name screen readers announce.
    void setLinkText(const QString& text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // The colour its text is drawn in, in the shade that reads on its palette's window.
    [[nodiscard]] QColor textColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool secondary_ = false;
};

}  // namespace tollward
