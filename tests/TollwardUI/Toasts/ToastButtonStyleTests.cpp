#include "TollwardUI/Toasts/ToastButtonStyle.hpp"

#include <gtest/gtest.h>

#include "TollwardUI/Kit/Contrast.hpp"
#include "TollwardUI/Kit/Style.hpp"

namespace tollward {
namespace {

TEST(ToastButtonStyleTests, DestructiveIsRedOnLightRedAndOnlyTheFirstAnswerIsSemibold) {
    const QColor accent(0x35, 0x84, 0xe4);
    const QColor text(0x20, 0x20, 0x20);
    const QColor card(0xef, 0xef, 0xef);
    const QColor red = Style::colour(Style::Colour::red);
    QColor lightRed = red;
    lightRed.setAlphaF(0.15F);
    const QColor gray(128, 128, 128, 46);
    const struct {
        ToastButtonStyle look;
        QColor fill;  // as given, before it is deepened
        QColor textColour;
        QFont::Weight weight;
    } table[] = {
        {{true, true}, lightRed, red, QFont::DemiBold},
        {{false, true}, lightRed, red, QFont::Normal},
        {{true, false}, accent, QColor(Qt::white), QFont::DemiBold},
        {{false, false}, gray, text, QFont::Normal},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(::testing::Message() << "primary " << row.look.isPrimary << " destructive "
                                          << row.look.isDestructive);
        const QColor fill = row.look.fill(accent);
        EXPECT_EQ(fill.alpha(), row.fill.alpha());
        EXPECT_NEAR(fill.hsvHueF(), row.fill.hsvHueF(), 2.0 / 360);
        // The text, in its meaning's colour, reads on the fill over the card.
        const QColor face = Contrast::over(fill, card);
        const QColor shown = row.look.textColour(text, face);
        EXPECT_GE(Contrast::ratio(shown, face), Contrast::forText);
        EXPECT_NEAR(shown.hsvHueF(), row.textColour.hsvHueF(), 2.0 / 360);
        EXPECT_EQ(row.look.weight(), row.weight);
    }
    // The accent deepened just enough for its white text; the other text as the palette has it.
    const ToastButtonStyle first{true, false};
    EXPECT_LT(Contrast::luminance(first.fill(accent)), Contrast::luminance(accent));
    EXPECT_EQ(first.textColour(text, first.fill(accent)), QColor(Qt::white));
    EXPECT_EQ(ToastButtonStyle{}.textColour(text, Contrast::over(gray, card)), text);
}

}  // namespace
}  // namespace tollward
