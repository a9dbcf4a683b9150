#pragma once

#include <QColor>
#include <QObject>

class QPushButton;

namespace tollward {

// Keeps a push button's text in the shade of a colour that reads on every face its style draws
// for it, again whenever the button's palette, style or size changes the faces.
class ButtonTextColour final : public QObject {
    Q_OBJECT

public:
    // The button's text in the colour from now on, in place of one given before.
    static void set(QPushButton& button, const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ButtonTextColour(QPushButton& button, const QColor& colour);
    void apply();

    QPushButton& button_;
    QColor colour_;
};

}  // namespace tollward
