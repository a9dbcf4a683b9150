#include "TollwardUI/Kit/LocaleNumbers.hpp"

#include <gtest/gtest.h>

#include "tests/TollwardUI/ViewTesting.hpp"

namespace tollward {
namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

TEST(LocaleNumbersTests, DecimalsReadAndWriteInTheLocalesFormat) {
    EXPECT_EQ(LocaleNumbers::parseDecimal("12.5", english), 12.5);
    EXPECT_EQ(LocaleNumbers::parseDecimal(" 12,5 ", german), 12.5);
    EXPECT_EQ(LocaleNumbers::decimalText(12.5, german), "12,5");
    EXPECT_EQ(LocaleNumbers::decimalText(30, english), "30");
    EXPECT_EQ(LocaleNumbers::wholeText(358.4, german), "358");
    for (const QLocale& locale : {english, german}) {
        for (const double value : {0.1, 18.2, 30.0, 999999.75}) {
            EXPECT_EQ(
                LocaleNumbers::parseDecimal(LocaleNumbers::decimalText(value, locale), locale),
                value);
        }
        EXPECT_FALSE(LocaleNumbers::parseDecimal("", locale));
        EXPECT_FALSE(LocaleNumbers::parseDecimal("twelve", locale));
    }
}

TEST(LocaleNumbersTests, IntegersRefuseFractionsAndOverflow) {
    EXPECT_EQ(LocaleNumbers::parseInteger("15", german), 15);
    EXPECT_EQ(LocaleNumbers::parseInteger("-3", english), -3);
    EXPECT_FALSE(LocaleNumbers::parseInteger("3,5", german));
    EXPECT_FALSE(LocaleNumbers::parseInteger("99999999999999999999", english));
    EXPECT_EQ(LocaleNumbers::integerText(28, german), "28");
}

}  // namespace
}  // namespace tollward
