/*
 * Checks how text is wrapped and cut to a width in a given font, and where zero-width break
 * opportunities are inserted into long unbroken runs. lines breaks at spaces first, then inside
 * words too long for a line, and keeps the text's own line breaks. With a line limit, lines ends
 * the last line in an ellipsis when text is left out.
 */
#include "TollwardUI/Kit/TextFitting.hpp"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QStringList>

#include "tests/TollwardUI/ViewTesting.hpp"

namespace tollward {
namespace {

const QChar ellipsis(0x2026);
// A zero-width space marks a place where a line may break without showing any character.
const QChar breakOpportunity(0x200B);

TEST(TextFittingTests, LinesBreakAtWordsThenInsideLongNamesAndKeepTheirOwnBreaks) {
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    const QFontMetricsF metrics(font);
    const qreal width = 200;
    // Sixty W characters are wider than one line, so the name itself has to be split.
    const QString name(60, QLatin1Char('W'));
    const QStringList wrapped =
        TextFitting::lines(name + QStringLiteral(" is reaching for the hotspot"), font, width)
            .split(QLatin1Char('\n'));
    ASSERT_GE(wrapped.size(), 3);
    // With the spaces removed, the lines must join back into the text, so no character was lost or
    // added wherever the breaks fell.
    EXPECT_EQ(wrapped.join(QString()).remove(QLatin1Char(' ')),
              name + QStringLiteral("isreachingforthehotspot"));
    for (const QString& line : wrapped) {
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }

    EXPECT_EQ(TextFitting::lines(QStringLiteral("one\ntwo"), font, width),
              QStringLiteral("one\ntwo"));
    // A limit above what the text needs leaves the text unchanged.
    EXPECT_EQ(TextFitting::lines(QStringLiteral("short"), font, width, 2), QStringLiteral("short"));

    const QStringList cut = TextFitting::lines(name, font, width, 2).split(QLatin1Char('\n'));
    ASSERT_EQ(cut.size(), 2);
    // The cut line ends in an ellipsis and still fits within the width.
    EXPECT_TRUE(cut[1].endsWith(ellipsis));
    EXPECT_LE(metrics.horizontalAdvance(cut[1]), width);
    // A second paragraph that does not fit still shows that something was left out.
    EXPECT_TRUE(TextFitting::lines(QStringLiteral("first\nsecond\nthird"), font, width, 2)
                    .endsWith(ellipsis));
}

TEST(TextFittingTests, OnlyLongUnbrokenRunsGetBreakOpportunities) {
    const QString words = QStringLiteral("Dropbox is syncing 微信 files");
    // Short words, including the two CJK characters, get no break opportunities.
    EXPECT_EQ(TextFitting::breakable(words), words);
    const QString address = QStringLiteral("com.example.very-long-helper-name");
    const QString broken = TextFitting::breakable(QStringLiteral("see ") + address);
    EXPECT_EQ(QString(broken).remove(breakOpportunity), QStringLiteral("see ") + address);
    // One break opportunity goes between each pair of neighbouring characters in the long run, and
    // none go into "see".
    EXPECT_EQ(broken.count(breakOpportunity), address.size() - 1);
    // An emoji of several code units stays whole.
    const QString emoji = QString(20, QLatin1Char('x')) + QStringLiteral("👍🏽");
    const QString brokenEmoji = TextFitting::breakable(emoji);
    // The break opportunity comes before the emoji's code units and never falls between them.
    EXPECT_TRUE(brokenEmoji.endsWith(QStringLiteral("\u200B👍🏽")));
}

}  // namespace
}  // namespace tollward
