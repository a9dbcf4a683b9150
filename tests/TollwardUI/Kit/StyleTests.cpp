/*
 * Checks three style rules: the colour chosen for a usage fraction, the alpha steps of the text
 * hierarchy, and the font sizes of the text styles. Each rule is tested over table rows or several
 * inputs, so the boundaries and the ordering hold and not just a single value.
 */
#include "TollwardUI/Kit/Style.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tollward {
namespace {

using Style::Colour;
using Style::Hierarchy;
using Style::TextStyle;

TEST(StyleTests, UsageColourFollowsTheFractionOfTheThreshold) {
    const struct {
        double fraction;
        Colour colour;
    } table[] = {
        {0.0, Colour::green},  {0.4999, Colour::green},
        {0.5, Colour::yellow}, {0.8499, Colour::yellow},
        {0.85, Colour::red},   {3.0, Colour::red},
        {-1.0, Colour::green}, {std::numeric_limits<double>::infinity(), Colour::red},
    };
    // Yellow starts at 0.5 and red at 0.85, each including its lower bound. A negative fraction
    // counts as green and infinity as red.
    for (const auto& row : table) {
        EXPECT_EQ(Style::usageColour(row.fraction), row.colour) << row.fraction;
    }
}

TEST(StyleTests, EachLevelStepsFurtherBackFromTheTextColour) {
    for (const QColor text : {QColor(Qt::black), QColor(Qt::white), QColor(20, 30, 40, 200)}) {
        // The primary level is the text colour itself.
        EXPECT_EQ(Style::hierarchical(Hierarchy::primary, text), text);
        float previous = text.alphaF();
        for (const Hierarchy level :
             {Hierarchy::secondary, Hierarchy::tertiary, Hierarchy::quaternary}) {
            const QColor colour = Style::hierarchical(level, text);
            // rgb() leaves out alpha, so this checks that only the transparency changes.
            EXPECT_EQ(colour.rgb(), text.rgb());
            // Each level must be more transparent than the one before it but never invisible, even
            // when the text colour starts at an alpha of 200.
            EXPECT_LT(colour.alphaF(), previous);
            EXPECT_GT(colour.alphaF(), 0.0F);
            previous = colour.alphaF();
        }
    }
}

TEST(StyleTests, TextStylesScaleTheBaseFontFromTitlesDownToCaptions) {
    const TextStyle descending[] = {TextStyle::title2,  TextStyle::title3,      TextStyle::body,
                                    TextStyle::callout, TextStyle::subheadline, TextStyle::caption,
                                    TextStyle::caption2};
    // One base font is sized in points and one in pixels, so both kinds of size must scale.
    for (const QFont& base : {QFont("DejaVu Sans", 13), [] {
                                  QFont pixels("DejaVu Sans");
                                  pixels.setPixelSize(20);
                                  return pixels;
                              }()}) {
        double previous = std::numeric_limits<double>::max();
        for (const TextStyle style : descending) {
            const QFont font = Style::font(style, base);
            // A font sized in pixels reports a point size of −1, so its pixel size is compared
            // instead.
            const double size = base.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
            EXPECT_LT(size, previous) << static_cast<int>(style);
            previous = size;
        }
    }
    const QFont body = Style::font(TextStyle::body, QFont("DejaVu Sans", 13));
    const QFont headline = Style::font(TextStyle::headline, QFont("DejaVu Sans", 13));
    // A headline differs from body text only by its heavier weight.
    EXPECT_EQ(headline.pointSizeF(), body.pointSizeF());
    EXPECT_GT(headline.weight(), body.weight());
}

}  // namespace
}  // namespace tollward
