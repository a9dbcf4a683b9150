#pragma once

#include <QFont>
#include <QString>

// Fits outside text (app names, interface names, versions) into views of a fixed width, where
// a long unbroken name must wrap rather than widen or clip the view.
namespace tollward::TextFitting {

// The text broken into lines no wider than `width` in `font`: at word boundaries where it can,
// anywhere inside a word that is wider than a line. The text's own line breaks are kept. With
// `maximumLines` above 0, the last line kept ends in "…" when more text follows.
[[nodiscard]] QString lines(const QString& text, const QFont& font, qreal width,
                            int maximumLines = 0);

// The text with a break opportunity (U+200B) after every character of a long unbroken run, so
// that a word-wrapping label can wrap it anywhere. Ordinary words are left alone.
[[nodiscard]] QString breakable(const QString& text);

// The text on one line: each line break (CR LF counting as one) shown as a space, for names
// drawn where only one line fits.
[[nodiscard]] QString oneLine(QString text);

}  // namespace tollward::TextFitting
