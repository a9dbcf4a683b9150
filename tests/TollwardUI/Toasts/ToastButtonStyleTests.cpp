#include "TollwardUI/Toasts/ToastButtonStyle.hpp"

#include <gtest/gtest.h>

#include "TollwardUI/Kit/Style.hpp"

namespace tollward {
namespace {

TEST(ToastButtonStyleTests, DestructiveIsRedOnLightRedAndOnlyTheFirstAnswerIsSemibold) {
    const QColor accent(0x35, 0x84, 0xe4);
    const QColor text(0x20, 0x20, 0x20);
    const QColor red = Style::colour(Style::Colour::red);
    QColor lightRed = red;
    lightRed.setAlphaF(0.15F);
    const QColor gray(128, 128, 128, 46);
    const struct {
        ToastButtonStyle look;
        QColor fill;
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
        EXPECT_EQ(row.look.fill(accent).rgba(), row.fill.rgba());
        EXPECT_EQ(row.look.textColour(text), row.textColour);
        EXPECT_EQ(row.look.weight(), row.weight);
    }
}

}  // namespace
}  // namespace tollward
