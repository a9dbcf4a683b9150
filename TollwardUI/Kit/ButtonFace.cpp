/*
 * Finds the range of shades a push button's text may sit on. For each state the button shows while
 * clickable, an option pins that state and the style paints the bevel alone onto an image filled
 * with the colour behind the button. The pixels where the label's ink would fall are then
 * gathered, and their darkest and lightest by luminance are returned for measuring text against.
 */
#include "TollwardUI/Kit/ButtonFace.hpp"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <set>

#include "TollwardUI/Kit/Contrast.hpp"

namespace tollward::ButtonFace {

namespace {

// Resting, hovered and pressed: the faces a clickable button shows.
constexpr QStyle::State shownStates[] = {
    QStyle::State_Raised, QStyle::State_Raised | QStyle::State_MouseOver, QStyle::State_Sunken};

QStyleOptionButton optionFor(const QPushButton& button, QStyle::State state, bool asDefault) {
    QStyleOptionButton option;
    option.initFrom(&button);
    // A picture of one state, never a step of the button's own animation.
    option.styleObject = nullptr;
    // initFrom copies the button's live state; clearing these bits lets only the pinned state
    // show, and Enabled with Active gives the face of a clickable button in a focused window.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_Raised |
                      QStyle::State_On | QStyle::State_HasFocus);
    option.state |= state | QStyle::State_Enabled | QStyle::State_Active;
    option.palette.setCurrentColorGroup(QPalette::Active);
    if (button.isFlat()) {
        option.features |= QStyleOptionButton::Flat;
    }
    if (button.autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    if (asDefault) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    return option;
}

// The face without its label, over what shows around the button.
QImage face(const QPushButton& button, const QStyleOptionButton& option) {
    // Filling first makes translucent parts of the bevel blend with the real surroundings rather
    // than with transparency.
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(behind(button));
    QPainter painter(&image);
    button.style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, &button);
    return image;
}

// Where the text's strokes go: centred in the contents, as the label is drawn.
QRect strokes(const QPushButton& button, const QStyleOptionButton& option) {
    const QRect contents =
        button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const QFontMetrics& metrics = option.fontMetrics;
    // Centres one line box in the contents and drops to its baseline: a contents top of 4 and
    // height of 24, with a 16 px line and ascent 12, give baseline 20.
    const int baseline =
        contents.top() + (contents.height() - metrics.height()) / 2 + metrics.ascent();
    const QRect ink = metrics.tightBoundingRect(button.text());
    // The ink's top is negative, above the baseline: an ink top of -11 with height 11 covers rows
    // 9 to 19, and the box is then clipped to the contents.
    return QRect(contents.center().x() - ink.width() / 2, baseline + ink.top(), ink.width(),
                 ink.height()) &
           contents;
}

}  // namespace

QColor behind(const QWidget& widget) {
    // Walks outward until a widget paints its own background or is a window.
    for (const QWidget* surface = &widget; surface != nullptr; surface = surface->parentWidget()) {
        if (surface->autoFillBackground() || surface->isWindow()) {
            return surface->palette().color(surface->backgroundRole());
        }
    }
    return widget.palette().color(QPalette::Window);
}

Shades behindText(const QPushButton& button) {
    // A dialog's button becomes its default while it has the focus.
    const bool mayBeDefault = button.isDefault() || button.autoDefault();
    std::set<QRgb> shades;
    // Default faces are sampled only for buttons that may become default, so at most six images
    // are painted.
    for (const bool asDefault : {false, true}) {
        if (asDefault && !mayBeDefault) {
            continue;
        }
        for (const QStyle::State state : shownStates) {
            const QStyleOptionButton option = optionFor(button, state, asDefault);
            const QImage image = face(button, option);
            const QRect band = strokes(button, option) & image.rect();
            for (int y = band.top(); y <= band.bottom(); ++y) {
                for (int x = band.left(); x <= band.right(); ++x) {
                    shades.insert(image.pixel(x, y));
                }
            }
        }
    }
    // Empty text gives an empty band and no pixels, so both shades fall back to the colour behind
    // the button.
    if (shades.empty()) {
        return {behind(button), behind(button)};
    }
    const auto darker = [](QRgb first, QRgb second) {
        return Contrast::luminance(QColor(first)) < Contrast::luminance(QColor(second));
    };
    // With this comparison, minmax_element yields the first darkest and the last lightest of the
    // distinct pixels.
    const auto [darkest, lightest] = std::minmax_element(shades.begin(), shades.end(), darker);
    return {QColor(*lightest), QColor(*darkest)};
}

}  // namespace tollward::ButtonFace
