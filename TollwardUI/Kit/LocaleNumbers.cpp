/*
 * Thin wrappers over QLocale conversions. Input is trimmed first, and the conversion's ok flag
 * turns any failure into an empty optional.
 */
#include "TollwardUI/Kit/LocaleNumbers.hpp"

namespace tollward::LocaleNumbers {

std::optional<double> parseDecimal(const QString& text, const QLocale& locale) {
    bool ok = false;
    // Trimmed, so " 12,5 " parses as 12.5 under German.
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<std::int64_t> parseInteger(const QString& text, const QLocale& locale) {
    bool ok = false;
    const qlonglong value = locale.toLongLong(text.trimmed(), &ok);
    // A number outside the qlonglong range sets ok to false, so it is absent rather than clipped.
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

QString decimalText(double value, const QLocale& locale) {
    // Fixed notation with the shortest precision never uses an exponent: 12.5 becomes "12,5" under
    // German.
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

QString wholeText(double value, const QLocale& locale) {
    // Precision 0 rounds, so 357.6 becomes "358".
    return locale.toString(value, 'f', 0);
}

QString integerText(std::int64_t value, const QLocale& locale) {
    return locale.toString(static_cast<qlonglong>(value));
}

}  // namespace tollward::LocaleNumbers
