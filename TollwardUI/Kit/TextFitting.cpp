/*
 * Fits text into fixed widths in three ways. lines lays each paragraph out with QTextLayout and,
 * at the line limit, cuts the rest into one elided last line. breakable puts zero-width spaces
 * inside long runs so that a label's own wrapping can split them. oneLine turns every line break
 * into a space.
 */
#include "TollwardUI/Kit/TextFitting.hpp"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

namespace tollward::TextFitting {

namespace {

constexpr QChar zeroWidthSpace{0x200B};
// Longer runs than this are names or addresses, not words.
constexpr qsizetype longestPlainWord = 16;

QString trimmedRight(QString line) {
    // Drops the trailing spaces that a wrap leaves at the end of a line.
    while (!line.isEmpty() && line.back().isSpace()) {
        line.chop(1);
    }
    return line;
}

// Each grapheme of the run followed by a break opportunity.
QString withBreaks(const QString& run) {
    QString result;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        result += run.mid(start, end - start);
        // No break goes after the last grapheme, so a run gains no extra break where it meets the
        // surrounding whitespace.
        if (end < run.size()) {
            result += zeroWidthSpace;
        }
        start = end;
    }
    return result;
}

}  // namespace

QString lines(const QString& text, const QFont& font, qreal width, int maximumLines) {
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font);
    QStringList result;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool cut = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype end = line.textStart() + line.textLength();
            const bool moreFollows = end < paragraph.size() || p + 1 < paragraphs.size();
            // This applies only on the last allowed line while text still follows. When this line
            // ends the whole text, it is kept whole and gets no ellipsis.
            if (maximumLines > 0 && result.size() + 1 == maximumLines && moreFollows) {
                // The rest of this paragraph and all the paragraphs after it are joined with
                // spaces into one string to elide.
                QStringList rest{paragraph.mid(line.textStart())};
                rest += paragraphs.mid(p + 1);
                // The "…" goes on first, so that it stays also where the rest would fit.
                const QString remaining = rest.join(QLatin1Char(' ')).trimmed() + QChar(0x2026);
                result += metrics.elidedText(remaining, Qt::ElideRight, width);
                cut = true;
                break;
            }
            result += trimmedRight(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (cut) {
            break;
        }
    }
    return result.join(QLatin1Char('\n'));
}

QString breakable(const QString& text) {
    QString result;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        const QString run = text.mid(runStart, end - runStart);
        // Runs of up to 16 characters stay untouched. Example: a 20-character host name gains a
        // U+200B after each of its first 19 graphemes.
        result += run.size() > longestPlainWord ? withBreaks(run) : run;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            flush(i);
            // The whitespace is kept as it was, and the next run starts just after it.
            result += text[i];
            runStart = i + 1;
        }
    }
    flush(text.size());
    return result;
}

QString oneLine(QString text) {
    static const QRegularExpression breaks(
        QStringLiteral(R"(\r\n|[\n\r\v\f\x{85}\x{2028}\x{2029}])"));
    return text.replace(breaks, QStringLiteral(" "));
}

}  // namespace tollward::TextFitting
