/*
 * Runs poppler's pdftotext as a child process so tests can read a PDF, either as plain or laid-out
 * text, or as a list of words with their positions parsed from the -bbox HTML output. findWord
 * then picks a word out of that list by its exact text. Each call starts its own process and waits
 * up to a minute; a timeout gives an empty result, not an error.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace varnek::reports::test {

// Reads PDFs with poppler's command-line tools.
inline QString pdfText(const QString& pdf, bool layout = true) {
    QProcess process;
    QStringList args;
    if (layout) args << QStringLiteral("-layout");
    // The output file "-" makes pdftotext write to standard output, which is read below.
    args << pdf << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), args);
    // A run that does not finish within 60 s returns an empty string, which looks the same as a
    // PDF with no text.
    if (!process.waitForFinished(60000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Positions are in millimetres, and page counts from 1 in the order pages appear in the output.
struct PdfWord {
    double xMinMm;
    double yMinMm;
    int page;
    QString text;
};

// Every word with its left and top edge in millimetres from the page's corner.
inline std::vector<PdfWord> pdfWords(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000)) return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    std::vector<PdfWord> words;
    static const QRegularExpression pageRe(QStringLiteral("<page "));
    static const QRegularExpression wordRe(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>|<page "));
    // pdftotext gives coordinates in points of 1/72 inch, so 72 pt becomes 25.4 mm.
    constexpr double kMmPerPoint = 25.4 / 72;
    int page = 0;
    // One pattern matches both words and page tags, so they arrive in document order; each "<page
    // " raises the counter, making words on the first page page 1.
    for (auto it = wordRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(3);
        // "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back({m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint, page, text});
    }
    return words;
}

// Returns the first word whose whole text matches, or nullptr. The pointer points into words and
// is only good while that vector is unchanged.
inline const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

}  // namespace varnek::reports::test
