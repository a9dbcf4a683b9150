#include "TollwardUI/Kit/Contrast.hpp"

#include <gtest/gtest.h>

#include <QPushButton>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/Style.hpp"
#include "TollwardUI/Toasts/ToastButtonStyle.hpp"
#include "tests/TollwardUI/DrawnFace.hpp"
#include "tests/TollwardUI/Palettes.hpp"

namespace tollward {
namespace {

using Style::Colour;
using Style::Hierarchy;

using testing::Scheme;
const Scheme& light = testing::lightScheme;
const Scheme& dark = testing::darkScheme;

TEST(ContrastTests, RatiosAreTheRelativeLuminanceContrast) {
    EXPECT_DOUBLE_EQ(Contrast::ratio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(QColor(0x77, 0x33, 0x99), QColor(0x77, 0x33, 0x99)), 1.0);
    // The mid tones as they were measured on the light window.
    EXPECT_NEAR(Contrast::ratio(Style::colour(Colour::yellow), light.window), 2.07, 0.01);
    EXPECT_NEAR(Contrast::ratio(Style::colour(Colour::orange), light.window), 2.60, 0.01);
    // A translucent colour counts as it shows over the background.
    const QColor tertiary = Style::hierarchical(Hierarchy::tertiary, Qt::black);
    EXPECT_NEAR(Contrast::ratio(Contrast::over(tertiary, light.window), light.window), 2.64, 0.01);
    EXPECT_EQ(Contrast::over(QColor(0, 0, 0, 0), light.window), light.window);
}

// Every colour reaches the minimum on every background, with no rounding falling short.
TEST(ContrastTests, EveryColourReadsOnEveryBackground) {
    std::vector<QColor> levels;
    for (const int red : {0, 64, 128, 191, 255}) {
        for (const int green : {0, 64, 128, 191, 255}) {
            for (const int blue : {0, 64, 128, 191, 255}) {
                levels.emplace_back(red, green, blue);
            }
        }
    }
    levels.emplace_back(0x77, 0x77, 0x77);  // where black and white stand out about as much
    for (const QColor& background : levels) {
        for (const QColor& colour : levels) {
            const QColor shade = Contrast::readable(colour, background);
            ASSERT_GE(Contrast::ratio(shade, background), Contrast::forText)
                << colour.name().toStdString() << " on " << background.name().toStdString();
        }
    }
}

// The meaning stays: the same hue, darker on a light background and lighter on a dark one,
// and a colour that reads already is left as it is.
TEST(ContrastTests, AShadeKeepsItsHueAndOnlyMovesAwayFromTheBackground) {
    for (const Scheme& scheme : {light, dark}) {
        for (const Colour meaning :
             {Colour::green, Colour::yellow, Colour::orange, Colour::red, Colour::blue}) {
            SCOPED_TRACE(::testing::Message() << scheme.name << " " << static_cast<int>(meaning));
            const QColor colour = Style::colour(meaning);
            const QColor shade = Contrast::readable(colour, scheme.window);
            EXPECT_NEAR(shade.hsvHueF(), colour.hsvHueF(), 2.0 / 360);
            if (Contrast::ratio(colour, scheme.window) >= Contrast::forText) {
                EXPECT_EQ(shade, colour);
                continue;
            }
            if (scheme.window == light.window) {
                EXPECT_LT(Contrast::luminance(shade), Contrast::luminance(colour));
            } else {
                EXPECT_GT(Contrast::luminance(shade), Contrast::luminance(colour));
            }
            // No further than it must: the meaning's colour, not black or white.
            EXPECT_LT(Contrast::ratio(shade, scheme.window), 4.7);
        }
    }
}

// A picture shows by what it covers; what it leaves clear does not count.
TEST(ContrastTests, APictureStandsOutByMostOfWhatItCovers) {
    struct Case {
        const char* picture;
        int whiteRows;    // of 16, the rest black
        bool clearBelow;  // the lower half left transparent
        QColor background;
        bool standsOut;
    };
    const QColor darkGrey(0x29, 0x2c, 0x30);
    for (const Case& each : {Case{"black", 0, false, QColor(0xef, 0xef, 0xef), true},
                             Case{"black", 0, false, darkGrey, false},
                             Case{"black above clear", 0, true, Qt::white, true},
                             Case{"half white", 8, false, darkGrey, true},
                             Case{"a third white", 5, false, darkGrey, false},
                             Case{"white above clear", 8, true, darkGrey, true}}) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (each.clearBelow && y >= 8) {
                    picture.setPixelColor(x, y, Qt::transparent);
                } else if (y < each.whiteRows) {
                    picture.setPixelColor(x, y, Qt::white);
                }
            }
        }
        EXPECT_EQ(Contrast::standsOut(picture, each.background), each.standsOut)
            << each.picture << " on " << each.background.name().toStdString();
    }
}

// One row per coloured text of the program: the colour it is given, how it is drawn and what
// it is drawn on. Labels and links take their shade from their palette; buttons from their face.
struct Role {
    const char* texts;
    std::function<QColor(const Scheme&)> colour;
    std::function<QColor(const Scheme&, const QColor&)> drawn;  // from the colour given
    std::function<QColor(const Scheme&)> background;
};

QColor onLabel(const Scheme& scheme, const QColor& colour) {
    return Labels::textColour(colour, scheme.palette());
}
// A push button in the colour, as the style draws it in the scheme: its text and its face.
std::pair<QColor, QColor> pushButton(const Scheme& scheme, const QColor& colour) {
    QPushButton button("Delete this profile");
    button.setPalette(scheme.palette());
    Labels::setTextColour(button, colour);
    button.resize(button.sizeHint());
    const QImage picture = button.grab().toImage();
    return {button.palette().color(QPalette::ButtonText),
            testing::drawnFace(picture, button.rect(), button)};
}
QColor window(const Scheme& scheme) {
    return scheme.window;
}
QColor base(const Scheme& scheme) {
    return scheme.base;
}
std::function<QColor(const Scheme&)> meaning(Colour colour) {
    return [colour](const Scheme&) { return Style::colour(colour); };
}
std::function<QColor(const Scheme&)> tone(Hierarchy level) {
    return [level](const Scheme& scheme) { return Style::hierarchical(level, scheme.text); };
}
QColor link(const Scheme& scheme) {
    return scheme.link;
}
// A toast's answer: its text on its fill over the card.
Role toastAnswer(const char* texts, ToastButtonStyle look,
                 std::function<QColor(const Scheme&)> given) {
    const auto face = [look](const Scheme& scheme) {
        return Contrast::over(look.fill(scheme.highlight), scheme.window);
    };
    return {texts, std::move(given),
            [look, face](const Scheme& scheme, const QColor& /*given*/) {
                return look.textColour(scheme.text, face(scheme));
            },
            face};
}

TEST(ContrastTests, EveryColouredTextReadsInTheLightAndTheDarkPalette) {
    const std::vector<Role> roles{
        {"panel: Today line ahead of pace", meaning(Colour::yellow), onLabel, window},
        {"panel: Today line over the day's share, gap note; Rules notices; lookup failure",
         meaning(Colour::orange), onLabel, window},
        {"settings: calibration gaps", meaning(Colour::orange), onLabel, base},
        {"panel: runs out, an app's bytes over its threshold", meaning(Colour::red), onLabel,
         window},
        {"secondary text on the window", tone(Hierarchy::secondary), onLabel, window},
        {"secondary text in a settings section", tone(Hierarchy::secondary), onLabel, base},
        {"panel: N more apps, snoozed, action line, version; onboarding arrows; hints",
         tone(Hierarchy::tertiary), onLabel, window},
        {"tertiary text in a settings section", tone(Hierarchy::tertiary), onLabel, base},
        {"links", link, onLabel, window},
        {"settings: Delete profile, Replace", meaning(Colour::red),
         [](const Scheme& scheme, const QColor& colour) {
             return pushButton(scheme, colour).first;
         },
         [](const Scheme& scheme) {
             return pushButton(scheme, Style::colour(Colour::red)).second;
         }},
        toastAnswer("toast: destructive answer", {false, true}, meaning(Colour::red)),
        toastAnswer("toast: first answer, on the accent", {true, false},
                    [](const Scheme&) { return QColor(Qt::white); }),
        toastAnswer("toast: other answers", {false, false},
                    [](const Scheme& scheme) { return scheme.text; }),
    };
    std::printf("%-80s %-5s %-9s %6s  %-9s %6s\n", "coloured text", "", "given", "ratio", "drawn",
                "ratio");
    for (const Role& role : roles) {
        for (const Scheme& scheme : {light, dark}) {
            const QColor background = role.background(scheme);
            const QColor given = Contrast::over(role.colour(scheme), background);
            const QColor drawn = role.drawn(scheme, role.colour(scheme));
            const double ratio = Contrast::ratio(drawn, background);
            std::printf("%-80s %-5s %-9s %6.2f  %-9s %6.2f\n", role.texts, scheme.name,
                        given.name().toUtf8().constData(), Contrast::ratio(given, background),
                        drawn.name().toUtf8().constData(), ratio);
            EXPECT_GE(ratio, Contrast::forText) << role.texts << " in " << scheme.name;
        }
    }
}

}  // namespace
}  // namespace tollward
