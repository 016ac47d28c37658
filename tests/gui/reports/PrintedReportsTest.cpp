/*
 * Checks the printed leakage-current table, measurement and surge-counter reports by rendering
 * each one to a PDF and reading it back. renderToPdf paints a report into a QPdfWriter that uses
 * the report's own page layout. The PDF is then read three ways: as text lines through pdfText and
 * nonEmptyLines, as positioned words through pdfWords, findWord and wordsBeside, and, for the
 * footer logo, as a bitmap made by pdftoppm that logoProblem scans pixel by pixel. Word positions
 * are in millimetres from the paper's corner, so each expected column offset is added to kMargin
 * and compared within kTolerance. Each test works in its own QTemporaryDir, and rendering one
 * report object twice checks that its running numbers restart with every run.
 */
#include "PdfText.h"
#include "ReportFixture.h"

#include "reports/ui/Plotreportform.h"
#include "reports/ui/Reportform.h"
#include "reports/ui/Surgereportform.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;

namespace {

// The printable area starts 10 mm from the page's corner.
constexpr double kMargin = 10.0;
// How far, in millimetres, a word's left edge may lie from its expected column. It is used only
// for x positions; the vertical checks use their own bounds of 2.0 and 0.15 mm.
constexpr double kTolerance = 0.8;

// Report needs a static pageLayout() and a render() that takes the writer. The path is returned
// unchanged so that a call can be nested straight into pdfText.
template <typename Report>
QString renderToPdf(Report& report, const QString& path) {
    {
        // The writer lives only inside this block, so the PDF is finished and closed before it is
        // copied or read below.
        QPdfWriter writer(path);
        writer.setPageLayout(Report::pageLayout());
        // Sets the resolution of the device the report paints on. The page size and margins still
        // come from the layout.
        writer.setResolution(300);
        report.render(&writer);
    }
    // To look at the pages: VARNEK_REPORT_PDF_DIR=/some/dir keeps a copy of each.
    const QString keep = qEnvironmentVariable("VARNEK_REPORT_PDF_DIR");
    // QFile::copy will not overwrite an existing file, so any old copy is removed first. A copy
    // that fails does not stop the test.
    if (!keep.isEmpty()) {
        const QString copy = QDir(keep).filePath(QFileInfo(path).fileName());
        QFile::remove(copy);
        QFile::copy(path, copy);
    }
    return path;
}

// Drops blank and whitespace-only lines and collapses each run of whitespace in the rest to one
// space. This lets a row laid out with column gaps compare as "1 17/03/2004 14:05:09 12.3 10.0".
QStringList nonEmptyLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line.simplified();
    return lines;
}

// The first page as paper shows it, at `dpi` (poppler's rendering).
QImage renderedPage(const QString& pdf, int dpi) {
    // With -singlefile, pdftoppm writes exactly `base`.png, holding page 1 alone because of -f 1
    // -l 1, next to the PDF in the test's folder.
    const QString base = pdf + QStringLiteral("-page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, base});
    // A timeout or a failed start makes waitForFinished return false and gives a null image. A
    // missing PNG also gives a null image, which logoProblem reports as a page that was not
    // rendered.
    if (!process.waitForFinished(60000)) return {};
    // RGB32 makes pixel() return plain qRgb values for the colour tests.
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Why the footer's logo, in its frame of `frameMm` (from the page's corner), is not drawn within
// its box as it is meant to look: ink around the box, an underlined tagline, or a tagline that runs
// to the box's edge. Empty when it is.
QString logoProblem(const QImage& page, int dpi, const QRectF& frameMm) {
    if (page.isNull()) return QStringLiteral("the page was not rendered");
    QSvgRenderer logo(QStringLiteral(":/images/logo.svg"));
    const QSizeF size = logo.defaultSize();
    // As large as fits into the frame, centred.
    QSizeF fitted = size.scaled(frameMm.size(), Qt::KeepAspectRatio);
    // Example: a 27.8 × 15.3 mm frame and a logo twice as wide as it is high give a 27.8 × 13.9 mm
    // box, with 0.7 mm spare above and below once it is centred.
    QRectF boxMm(QPointF(), fitted);
    boxMm.moveCenter(frameMm.center());
    // At 300 dpi this is about 11.81 dots per mm, so a box 27.8 mm wide becomes qRound(328.3) =
    // 328 pixels.
    const double dotsPerMm = dpi / 25.4;
    // The image covers the whole page, so its origin is the paper's corner and millimetres from
    // the corner convert directly to pixels.
    const QRect box(qRound(boxMm.left() * dotsPerMm), qRound(boxMm.top() * dotsPerMm), qRound(boxMm.width() * dotsPerMm),
                    qRound(boxMm.height() * dotsPerMm));
    // A pixel counts as ink when any channel is below 200. Very light antialiasing is therefore
    // not counted.
    const auto ink = [](QRgb c) { return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200; };
    // The ring searched for stray ink reaches 4 mm (47 pixels at 300 dpi) beyond the box on every
    // side.
    const QRect around = box.adjusted(-qRound(4 * dotsPerMm), -qRound(4 * dotsPerMm), qRound(4 * dotsPerMm), qRound(4 * dotsPerMm));
    int outside = 0;
    // The box widened by 2 pixels is skipped, which leaves room for the logo's own rounded edges.
    // Pixels outside the image are skipped too, and a single inked pixel in the ring fails the
    // check.
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (!box.adjusted(-2, -2, 2, 2).contains(x, y) && page.rect().contains(x, y) && ink(page.pixel(x, y))) ++outside;
    if (outside > 0) return QStringLiteral("%1 pixels of ink around the logo's box").arg(outside);

    // The tagline in the logo's yellow: no row of it is one long stroke (an underline), and its
    // last letter keeps a millimetre from the box's edge.
    const auto yellow = [](QRgb c) { return qRed(c) > 170 && qGreen(c) > 140 && qBlue(c) < 110; };
    int longestRun = 0, rightmost = -1;
    // For every row of the box this finds the longest run of consecutive yellow pixels. For rows
    // in the bottom third only, it also tracks the rightmost yellow x.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int run = 0;
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool isYellow = page.rect().contains(x, y) && yellow(page.pixel(x, y));
            run = isYellow ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
            if (isYellow && y > box.top() + box.height() * 2 / 3) rightmost = std::max(rightmost, x);
        }
    }
    // A run longer than a fifth of the box width counts as an underline. For a 328-pixel box, 66
    // yellow pixels in a row fail (330 > 328) and 65 pass (325).
    if (longestRun * 5 > box.width()) return QStringLiteral("a yellow stroke of %1 pixels runs under the tagline").arg(longestRun);
    // No yellow at all in the bottom third means the tagline was not drawn.
    if (rightmost < 0) return QStringLiteral("the tagline is not there");
    // The last yellow pixel must stay at least one millimetre (about 12 pixels at 300 dpi) left of
    // the box's right edge. The message reports the actual gap in millimetres to one decimal.
    if (rightmost > box.right() - dotsPerMm)
        return QStringLiteral("the tagline reaches %1 mm from the box's right edge").arg((box.right() - rightmost) / dotsPerMm, 0, 'f', 1);
    return {};
}

// The words of a line: those whose top is within 2 mm of `word`'s, from the left.
std::vector<PdfWord> wordsBeside(const std::vector<PdfWord>& words, const PdfWord& word) {
    // The result includes `word` itself, and it compares tops only, so words of different heights
    // on one line still match within the 2 mm band.
    std::vector<PdfWord> line;
    for (const PdfWord& w : words)
        if (w.page == word.page && qAbs(w.yMinMm - word.yMinMm) < 2.0) line.push_back(w);
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMinMm < b.xMinMm; });
    return line;
}

}  // namespace

class PrintedReportsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useFixedLocale(); }

    // The same report object is rendered twice. If runningNumber() reads 3 after each run and both
    // PDFs number their rows 1 to 3, the numbering restarts with each render rather than going on
    // to 4–6.
    void tableReportResistive() {
        QTemporaryDir dir;
        TReportForm report(nullptr, leakageInput(true));
        QCOMPARE(report.title(), QStringLiteral("Report of resistive leakage current data"));
        // Preview and then print: each print run numbers the lines from 1.
        for (const char* name : {"preview.pdf", "print.pdf"}) {
            const QString pdf = renderToPdf(report, dir.filePath(QLatin1String(name)));
            QCOMPARE(report.runningNumber(), 3);
            const QStringList lines = nonEmptyLines(pdfText(pdf));
            // Row 2 is expected without a time, while rows 1 and 3 show one.
            QVERIFY2(lines.contains(QStringLiteral("1 17/03/2004 14:05:09 12.3 10.0")), qPrintable(lines.join('\n')));
            QVERIFY(lines.contains(QStringLiteral("2 18/03/2004 30.1 25.5")));
            QVERIFY(lines.contains(QStringLiteral("3 19/03/2004 08:30:00 22.0 20.0")));
            // No line may begin with "4 ", so nothing is printed beyond the three input rows.
            QVERIFY(!lines.join('\n').contains(QStringLiteral("\n4 ")));
        }
        const QString text = pdfText(dir.filePath(QStringLiteral("print.pdf")));
        QVERIFY(text.contains(QStringLiteral("Report of resistive leakage current data")));
        QVERIFY(text.contains(QStringLiteral("System voltage phase-phase(kVrms):")));
        QVERIFY(text.contains(QStringLiteral("Conv. to std. cond.(µApeak)")));

        const auto words = pdfWords(dir.filePath(QStringLiteral("print.pdf")));
        // Summary values: maximum recommended 50.0, highest 25.5, percentage 51.0, at 131.2 mm.
        for (const char* value : {"50.0", "51.0"}) {
            const PdfWord* w = findWord(words, QLatin1String(value));
            QVERIFY2(w, value);
            QVERIFY(qAbs(w->xMinMm - kMargin - 131.2) < kTolerance);
        }
        // 25.5 also appears in row 2 of the table, so the summary value is picked out by its
        // column, and the last match wins. Its top must then lie about 65.6 mm below the printable
        // area's top edge.
        const PdfWord* highest = nullptr;
        for (const PdfWord& w : words)
            if (w.text == QLatin1String("25.5") && qAbs(w.xMinMm - kMargin - 131.2) < kTolerance) highest = &w;
        QVERIFY(highest);
        QVERIFY(qAbs(highest->yMinMm - kMargin - 65.6) < 2.0);
        // The arrester identification word sits in the same 131.2 mm column as the summary values.
        const PdfWord* id = findWord(words, QStringLiteral("Osl_T1__R__"));
        QVERIFY(id);
        QVERIFY(qAbs(id->xMinMm - kMargin - 131.2) < kTolerance);
        // The page label is placed further right, at 165.1 mm.
        const PdfWord* page = findWord(words, QStringLiteral("Page:"));
        QVERIFY(page);
        QVERIFY(qAbs(page->xMinMm - kMargin - 165.1) < kTolerance);
    }

    // With leakageInput(false) and the arrester's mode set to 1, the report takes its total form.
    // It has a different title and column, the phase-ground voltage, and neither the
    // maximum-recommended summary nor the converted column.
    void tableReportTotal() {
        QTemporaryDir dir;
        LeakageReportInput in = leakageInput(false);
        in.arrester->mode = 1;
        TReportForm report(nullptr, in);
        const QString pdf = renderToPdf(report, dir.filePath(QStringLiteral("total.pdf")));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Report of total leakage current data")));
        QVERIFY(text.contains(QStringLiteral("Total leakage current (mApeak)")));
        QVERIFY(text.contains(QStringLiteral("System voltage phase-ground(kVrms):")));
        QVERIFY(!text.contains(QStringLiteral("Maximum recommended")));
        QVERIFY(!text.contains(QStringLiteral("Conv. to std. cond.")));
        const QStringList lines = nonEmptyLines(text);
        QVERIFY(lines.contains(QStringLiteral("1 17/03/2004 14:05:09 0.5")));
        QVERIFY(lines.contains(QStringLiteral("2 18/03/2004 10:00:00 1.2")));
        // The words must outlive the pointer into them.
        const std::vector<PdfWord> words = pdfWords(pdf);
        const PdfWord* id = findWord(words, QStringLiteral("Osl_T1__R__"));
        QVERIFY(id);
        // In this layout the identification sits at 79.4 mm, not at the resistive layout's 131.2
        // mm.
        QVERIFY(qAbs(id->xMinMm - kMargin - 79.4) < kTolerance);
    }

    void tableReportEmptyAndLong() {
        QTemporaryDir dir;
        LeakageReportInput empty = leakageInput(true);
        // With no rows, nothing is numbered, yet the summary and the page footer are still
        // printed.
        empty.resistiveRows.clear();
        TReportForm emptyReport(nullptr, empty);
        const QString text = pdfText(renderToPdf(emptyReport, dir.filePath(QStringLiteral("empty.pdf"))));
        QCOMPARE(emptyReport.runningNumber(), 0);
        QCOMPARE(text.count(QStringLiteral("0.0")), 3);  // maximum, highest, percentage
        QVERIFY(text.contains(QStringLiteral("Page: 1")));

        // 40 lines do not fit on one page: the header and footer repeat, numbering goes on.
        LeakageReportInput many = leakageInput(false);
        many.totalRows.clear();
        // Rows are one hour apart with the value i. The last one, i = 39, lies 39 hours after the
        // first, and the expected line shows it as 02/04/2004 15:00:00 with 39.0.
        for (int i = 0; i < 40; ++i) many.totalRows.push_back(totalRow(at(2004, 4, 1).addSecs(i * 3600), i));
        TReportForm manyReport(nullptr, many);
        const QString pdf = renderToPdf(manyReport, dir.filePath(QStringLiteral("many.pdf")));
        const QString manyText = pdfText(pdf);
        QVERIFY(manyText.contains(QStringLiteral("Page: 2")));
        // The title appears exactly twice, so the rows fill exactly two pages.
        QCOMPARE(manyText.count(QStringLiteral("Report of total leakage current data")), 2);
        QVERIFY(nonEmptyLines(manyText).contains(QStringLiteral("40 02/04/2004 15:00:00 39.0")));
    }

    void measurementReport() {
        QTemporaryDir dir;
        // Two flat green pictures are saved under the names Total.bmp and Probe.bmp in the folder
        // that is passed to the report. They are later counted among the PDF's images.
        QImage picture(300, 240, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("Total.bmp")), "BMP"));
        QVERIFY(picture.save(dir.filePath(QStringLiteral("Probe.bmp")), "BMP"));

        db::LCDataRecord m = leakageInput(true).resistiveRows.front();
        m.note = QStringLiteral("after storm");
        TReportPlotForm report(nullptr, MeasurementReportInput{arrester(), m, dir.path()});
        QCOMPARE(report.title(), QStringLiteral("Report of resistive leakage current display"));
        const QString pdf = renderToPdf(report, dir.filePath(QStringLiteral("measurement.pdf")));
        const QStringList lines = nonEmptyLines(pdfText(pdf));
        const QString all = lines.join('\n');
        // 20.0 % is what 10.0 out of the maximum of 50 gives.
        QVERIFY2(lines.contains(QStringLiteral("Percent of maximum recommended (%) 20.0")), qPrintable(all));
        QVERIFY(lines.contains(QStringLiteral("Maximum recommended in standard conditions (µApeak): 50")));
        QVERIFY(lines.contains(QStringLiteral("Resistive current (µApeak) 12.3")));
        QVERIFY(lines.contains(QStringLiteral("Ambient temperature (°C) -3")));
        QVERIFY(lines.contains(QStringLiteral("Date and time 17/03/2004 14:05:09")));
        QVERIFY(lines.contains(QStringLiteral("System voltage phase-phase (kVrms): 132")));
        QVERIFY(lines.contains(QStringLiteral("Operating voltage phase-phase (kVrms): 130")));
        QVERIFY(lines.contains(QStringLiteral("after storm")));
        // The measurement report carries no page number.
        QVERIFY(!all.contains(QStringLiteral("Page")));
        // The words must outlive the pointer into them.
        const std::vector<PdfWord> words = pdfWords(pdf);
        const PdfWord* id = findWord(words, QStringLiteral("Osl_T1__R__"));
        QVERIFY(id);
        QVERIFY(qAbs(id->xMinMm - kMargin - 131.2) < kTolerance);

        // pdfimages -list prints two heading lines and then one line for each embedded image.
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QVERIFY(images.waitForFinished(60000));
        const QStringList rows = nonEmptyLines(QString::fromUtf8(images.readAllStandardOutput()));
        QCOMPARE(rows.size() - 2, 3);  // two heading lines, then one line per picture: both panels and the logo
    }

    // Each measured value stands on its label's line, and the footer of every report shows the
    // logo as it is, inside its box.
    void valuesOnTheirLinesAndTheLogoInItsBox() {
        QTemporaryDir dir;
        TReportPlotForm measurement(nullptr, MeasurementReportInput{arrester(), leakageInput(true).resistiveRows.front(), dir.path()});
        const QString pdf = renderToPdf(measurement, dir.filePath(QStringLiteral("measurement.pdf")));
        const std::vector<PdfWord> words = pdfWords(pdf);
        // For each label, the last word that starts at the left margin is used. Its value is the
        // word on the same line that starts in the 131.2 mm column, and the two tops must agree
        // within 0.15 mm, much tighter than the 2 mm band wordsBeside groups by.
        for (const char* label : {"Maximum", "Date", "Resistive", "Conv.", "Ambient", "Percent"}) {
            const PdfWord* first = nullptr;
            for (const PdfWord& w : words)
                if (w.text == QLatin1String(label) && qAbs(w.xMinMm - kMargin) < kTolerance) first = &w;
            QVERIFY2(first, label);
            const std::vector<PdfWord> line = wordsBeside(words, *first);
            const auto value = std::find_if(line.begin(), line.end(), [](const PdfWord& w) { return qAbs(w.xMinMm - kMargin - 131.2) < kTolerance; });
            QVERIFY2(value != line.end(), label);
            QVERIFY2(qAbs(value->yMinMm - first->yMinMm) < 0.15,
                     qPrintable(QStringLiteral("%1: label top %2 mm, value \"%3\" top %4 mm")
                                    .arg(QLatin1String(label)).arg(first->yMinMm).arg(value->text).arg(value->yMinMm)));
        }

        constexpr int kDpi = 300;
        // A 297 mm page height minus the margin gives the lower edge of the printable area. Each
        // logo frame's top is then given relative to that edge.
        const double bottom = 297 - kMargin;
        const QString measurementLogo = logoProblem(renderedPage(pdf, kDpi), kDpi, QRectF(kMargin + 158.8, bottom - 21.2 + 4.2, 27.8, 15.3));
        QVERIFY2(measurementLogo.isEmpty(), qPrintable(measurementLogo));
        TReportForm table(nullptr, leakageInput(true));
        const QString tablePdf = renderToPdf(table, dir.filePath(QStringLiteral("table.pdf")));
        const QString tableLogo = logoProblem(renderedPage(tablePdf, kDpi), kDpi, QRectF(kMargin + 158.8, bottom - 23.3 + 4.2, 27.8, 15.3));
        QVERIFY2(tableLogo.isEmpty(), qPrintable(tableLogo));
        TFormSurgeReport surges(nullptr, surgeInput());
        const QString surgePdf = renderToPdf(surges, dir.filePath(QStringLiteral("surges.pdf")));
        // The surge report's frame starts 2.2 mm further left and is 1.6 mm taller than the other
        // two.
        const QString surgeLogo = logoProblem(renderedPage(surgePdf, kDpi), kDpi, QRectF(kMargin + 156.6, bottom - 23.3 + 4.5, 27.8, 16.9));
        QVERIFY2(surgeLogo.isEmpty(), qPrintable(surgeLogo));
    }

    void measurementReportWithoutConvertedValue() {
        QTemporaryDir dir;
        db::LCDataRecord m = leakageInput(true).resistiveRows.front();
        // With no converted value, the percentage line is printed without a number, and the
        // identification moves to 68.8 mm.
        m.stdCond = 0;
        TReportPlotForm report(nullptr, MeasurementReportInput{arrester(), m, dir.path()});
        const QString pdf = renderToPdf(report, dir.filePath(QStringLiteral("zero.pdf")));
        const QStringList lines = nonEmptyLines(pdfText(pdf));
        QVERIFY(lines.contains(QStringLiteral("Percent of maximum recommended (%)")));
        // The words must outlive the pointer into them.
        const std::vector<PdfWord> words = pdfWords(pdf);
        const PdfWord* id = findWord(words, QStringLiteral("Osl_T1__R__"));
        QVERIFY(id);
        QVERIFY(qAbs(id->xMinMm - kMargin - 68.8) < kTolerance);
    }

    void surgeReport() {
        QTemporaryDir dir;
        TFormSurgeReport report(nullptr, surgeInput());
        QCOMPARE(report.title(), QStringLiteral("Report of surge counter data"));
        for (const char* name : {"first.pdf", "second.pdf"}) {
            const QString pdf = renderToPdf(report, dir.filePath(QLatin1String(name)));
            // runningNumber() is 4 after both runs, so the second render again numbers from 1.
            QCOMPARE(report.runningNumber(), 4);
            const QStringList lines = nonEmptyLines(pdfText(pdf));
            const QString all = lines.join('\n');
            QVERIFY2(lines.contains(QStringLiteral("1 17/03/2004 14:05:09 1000-4999")), qPrintable(all));
            QVERIFY(lines.contains(QStringLiteral("2 17/03/2004 14:05:09 10-99")));
            QVERIFY(lines.contains(QStringLiteral("3 20/03/2004 250")));
            QVERIFY(lines.contains(QStringLiteral("4 21/03/2004 06:07:08 >10000")));
            QString counts = all;
            // Spaces are removed so the line of amplitude classes and their counts compares
            // regardless of the column gaps pdftotext leaves.
            counts.remove(QLatin1Char(' '));
            QVERIFY(counts.contains(QStringLiteral("Totalnumberofimpulses:10-99A:1100-999A:01000-4999A:15000-9999A:0>10000A:1")));
            QVERIFY(all.contains(QStringLiteral("System voltage phase-phase(kVrms): 132")));
            QVERIFY(all.contains(QStringLiteral("No. Date and time Amplitude (Apeak)")));
        }
        const auto words = pdfWords(dir.filePath(QStringLiteral("second.pdf")));
        const PdfWord* cls = findWord(words, QStringLiteral("1000-4999"));
        QVERIFY(cls);
        // In the second PDF the amplitude class of row 1 starts at 72.0 mm.
        QVERIFY(qAbs(cls->xMinMm - kMargin - 72.0) < kTolerance);
    }

    void emptySurgeReportShowsNone() {
        QTemporaryDir dir;
        SurgeReportInput in = surgeInput();
        // Both the list of surges and the class counts are emptied. The table then shows "None"
        // and nothing is numbered.
        in.surges.clear();
        in.counts = {};
        TFormSurgeReport report(nullptr, in);
        const QStringList lines = nonEmptyLines(pdfText(renderToPdf(report, dir.filePath(QStringLiteral("e.pdf")))));
        QVERIFY(lines.contains(QStringLiteral("None")));
        QCOMPARE(report.runningNumber(), 0);
    }
};

QTEST_MAIN(PrintedReportsTest)
#include "PrintedReportsTest.moc"
