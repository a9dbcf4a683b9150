#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

// Numbers as the user types and reads them: in the current locale's format (a decimal comma
// under German), parsed strictly. Usable without an application object.
namespace tollward::LocaleNumbers {

// Absent for empty text and for text that is not one number in the locale's format.
[[nodiscard]] std::optional<double> parseDecimal(const QString& text,
                                                 const QLocale& locale = QLocale());
[[nodiscard]] std::optional<std::int64_t> parseInteger(const QString& text,
                                                       const QLocale& locale = QLocale());

// The shortest text that reads back as the same value ("30", "12,5").
[[nodiscard]] QString decimalText(double value, const QLocale& locale = QLocale());
// Rounded to whole units ("358").
[[nodiscard]] QString wholeText(double value, const QLocale& locale = QLocale());
[[nodiscard]] QString integerText(std::int64_t value, const QLocale& locale = QLocale());

}  // namespace tollward::LocaleNumbers
