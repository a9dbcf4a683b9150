/*
 * Checks that decimals and integers are read from text and written as text in a locale's own
 * format. A US English locale and a German locale are used, so both the point and the comma
 * separator are covered. Decimals must come back unchanged after being written and read again, and
 * integers must refuse fractions and values too large to hold.
 */
#include "TollwardUI/Kit/LocaleNumbers.hpp"

#include <gtest/gtest.h>

#include "tests/TollwardUI/ViewTesting.hpp"

namespace tollward {
namespace {

const QLocale englishNumbers(QLocale::English, QLocale::UnitedStates);
const QLocale germanNumbers(QLocale::German, QLocale::Germany);

TEST(LocaleNumbersTests, DecimalsReadAndWriteInTheLocalesFormat) {
    EXPECT_EQ(LocaleNumbers::parseDecimal("12.5", englishNumbers), 12.5);
    // The spaces around the number are accepted, and the comma is read as Germany's decimal
    // separator.
    EXPECT_EQ(LocaleNumbers::parseDecimal(" 12,5 ", germanNumbers), 12.5);
    EXPECT_EQ(LocaleNumbers::decimalText(12.5, germanNumbers), "12,5");
    EXPECT_EQ(LocaleNumbers::decimalText(30, englishNumbers), "30");
    // 358.4 comes out as 358, with no decimal part.
    EXPECT_EQ(LocaleNumbers::wholeText(358.4, germanNumbers), "358");
    for (const QLocale& locale : {englishNumbers, germanNumbers}) {
        for (const double value : {0.1, 18.2, 30.0, 999999.75}) {
            EXPECT_EQ(
                LocaleNumbers::parseDecimal(LocaleNumbers::decimalText(value, locale), locale),
                value);
        }
        // Empty and unreadable text are refused in both locales.
        EXPECT_FALSE(LocaleNumbers::parseDecimal("", locale));
        EXPECT_FALSE(LocaleNumbers::parseDecimal("twelve", locale));
    }
}

TEST(LocaleNumbersTests, IntegersRefuseFractionsAndOverflow) {
    EXPECT_EQ(LocaleNumbers::parseInteger("15", germanNumbers), 15);
    EXPECT_EQ(LocaleNumbers::parseInteger("-3", englishNumbers), -3);
    EXPECT_FALSE(LocaleNumbers::parseInteger("3,5", germanNumbers));
    // Twenty digits are more than any 64-bit integer can hold, so this must be refused.
    EXPECT_FALSE(LocaleNumbers::parseInteger("99999999999999999999", englishNumbers));
    EXPECT_EQ(LocaleNumbers::integerText(28, germanNumbers), "28");
}

}  // namespace
}  // namespace tollward
