/*
 * Tests the report commands that do not print. mailLeakageReport writes two waveform bitmaps and
 * then an HTML page into a folder, saveMeasurementPictures grabs two widgets as BMP files,
 * ReportPreview renders again for every save, and TReportForm builds its HTML. Failures are seen
 * through a ScriptedPrompter, whose asked() lists the messages the user would be shown, and
 * through StderrCapture, which redirects descriptor 2 to a temporary file while one call runs.
 * mailInput gives every resistive row the synthetic waveform from sampleBlob, so the harmonic
 * texts and the pictures are known in advance.
 */
#include "ReportFixture.h"

#include "reports/ReportFile.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/Reportform.h"
#include "reports/ui/WaveformPicture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <unistd.h>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;

namespace {

// A reading whose current channel is a 3200-count cosine with a 10 % third harmonic.
QByteArray sampleBlob() {
    Waveforms w;
    for (int j = 0; j < kSamplesPerChannel; ++j) {
        // One period spans 36 samples. The current is centred on 32768 with 3200 counts at the
        // fundamental and 320 at the third harmonic, which is where the expected total3 of "10.0
        // %" comes from.
        const double a = 2 * M_PI * j / 36;
        w.current[j] = static_cast<float>(32768 + 3200 * std::cos(a) + 320 * std::cos(3 * a));
        // The probe channel carries only a fundamental of 1950 counts.
        w.probe[j] = static_cast<float>(32768 + 1950 * std::cos(a));
    }
    return encodeMeasurements(w);
}

LeakageReportInput mailInput() {
    LeakageReportInput in = leakageInput(true);
    in.arrester->id = 10510000;  // not a high serial: the plain scales
    for (db::LCDataRecord& row : in.resistiveRows) row.measurements = sampleBlob();
    // Selects the first resistive row as the one being reported.
    in.currentRow = 0;
    return in;
}

// Captures what is written to standard error meanwhile.
class StderrCapture {
public:
    // stderr is flushed first so that earlier buffered output still reaches the real stream.
    // Descriptor 2 is then saved as a duplicate in saved_ and pointed at the temporary file.
    StderrCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(fileno(stderr));
        dup2(fileno(file_), fileno(stderr));
    }
    // Call this exactly once. It flushes stderr, restores descriptor 2 from saved_, closes the
    // duplicate, reads the file from its start and then closes the file.
    std::string text() {
        std::fflush(stderr);
        dup2(saved_, fileno(stderr));
        close(saved_);
        std::rewind(file_);
        std::string out;
        for (int c; (c = std::fgetc(file_)) != EOF;) out.push_back(static_cast<char>(c));
        std::fclose(file_);
        return out;
    }

private:
    // Comes from std::tmpfile, so the file is removed once it is closed.
    std::FILE* file_;
    // A duplicate of the original descriptor 2, kept so that text() can restore it.
    int saved_ = -1;
};

}  // namespace

class ReportCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useFixedLocale(); }

    void mailReportWritesPageAndPictures() {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        const auto files = mailLeakageReport(mailInput(), dir.path(), prompter);
        QVERIFY(files.has_value());
        // Each picture name joins the harmonic number, a serial and the row's date and time
        // written as month-day-year followed by the time, without separators.
        QCOMPARE(files->picture1Name, QStringLiteral("harm1_10510123_03-17-200414-05-09.bmp"));
        QCOMPARE(files->picture3Name, QStringLiteral("harm3_10510123_03-17-200414-05-09.bmp"));
        QCOMPARE(files->report.currentPicture, QDir(dir.path()).filePath(files->picture1Name));
        QCOMPARE(files->report.reportFile, QDir(dir.path()).filePath(QStringLiteral("report.htm")));
        QCOMPARE(files->texts.total1, QStringLiteral("10.0 mApeak"));
        QCOMPARE(files->texts.total3, QStringLiteral("10.0 %"));

        // To look at the pictures: VARNEK_REPORT_PDF_DIR=/some/dir keeps a copy of each.
        const QString keep = qEnvironmentVariable("VARNEK_REPORT_PDF_DIR");
        for (const QString& path : {files->report.currentPicture, files->report.probePicture})
            if (!keep.isEmpty()) QFile::copy(path, QDir(keep).filePath(QFileInfo(path).fileName()));
        const QImage current(files->report.currentPicture, "BMP");
        const QImage probe(files->report.probePicture, "BMP");
        // The two pictures differ only in height: 145 rows for the current and 153 for the probe.
        QCOMPARE(current.size(), QSize(289, 145));
        QCOMPARE(probe.size(), QSize(289, 153));
        int red = 0;
        for (int y = 0; y < current.height(); ++y)
            for (int x = 0; x < current.width(); ++x)
                if (current.pixelColor(x, y) == QColor(Qt::red)) ++red;
        // More than 200 pixels must be pure red, and the corner pixel (1, 1) must stay white.
        QVERIFY2(red > 200, "the waveform is drawn as a red line");
        QCOMPARE(current.pixelColor(1, 1), QColor(Qt::white));

        QFile page(files->report.reportFile);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        // The page refers to the pictures by their bare names, since they sit in the same folder.
        QVERIFY(html.contains("<IMG src=harm1_10510123_03-17-200414-05-09.bmp>"));
        QVERIFY(html.contains("1st: 10.0 mApeak</TD>"));
        // The micro sign is written as the single Latin-1 byte 0xB5.
        QVERIFY(html.contains("1st: 100.0 \xB5" "Apeak</TD>"));
        // The page ends with CRLF, a space and CRLF.
        QVERIFY(html.endsWith("</BODY></HTML>\r\n \r\n"));
        QVERIFY(prompter.asked().empty());
    }

    void mailReportThatCannotBeWritten() {
        QTemporaryDir dir;
        // A directory named report.htm makes opening the page fail after the pictures have been
        // written.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("report.htm")));  // a folder stands in the way
        ScriptedPrompter prompter;
        StderrCapture err;
        const auto files = mailLeakageReport(mailInput(), dir.path(), prompter);
        // Standard error receives exactly one line, while the prompter gets the same line together
        // with the file and the reason.
        QCOMPARE(err.text(), std::string("Cannot open output file.\n"));
        QVERIFY(!files.has_value());
        QCOMPARE(prompter.asked().size(), std::size_t(1));
        // The box names the file and the reason; standard error keeps its one line.
        QCOMPARE(prompter.asked()[0].text,
                 QStringLiteral("Cannot open output file.\nCannot write %1: Is a directory")
                     .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("report.htm")))));
        // The pictures were written before the page.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("harm1_10510123_03-17-200414-05-09.bmp"))));
    }

    void mailReportWithUnknownFrequencyStopsAfterThePictures() {
        QTemporaryDir dir;
        LeakageReportInput in = mailInput();
        in.arrester->frequency = 0;
        ScriptedPrompter prompter;
        // An arrester frequency of 0 throws PPeriodException after the harm3 picture is written
        // but before the page.
        QVERIFY_THROWS_EXCEPTION(PPeriodException, mailLeakageReport(in, dir.path(), prompter));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("harm3_10510123_03-17-200414-05-09.bmp"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("report.htm"))));
    }

    void measurementPicturesOfThePanels() {
        QTemporaryDir dir;
        QWidget total;
        total.resize(295, 227);
        auto* layout = new QVBoxLayout(&total);
        layout->addWidget(new QLabel(QStringLiteral("Total leakage current")));
        QWidget probe;
        probe.resize(295, 227);
        // An empty string means both pictures were written.
        QCOMPARE(saveMeasurementPictures(&total, &probe, dir.path()), QString());
        // A 295 × 227 widget yields a 294 × 226 picture, one pixel smaller in each direction.
        QCOMPARE(QImage(dir.filePath(QStringLiteral("Total.bmp")), "BMP").size(), QSize(294, 226));
        QCOMPARE(QImage(dir.filePath(QStringLiteral("Probe.bmp")), "BMP").size(), QSize(294, 226));
    }

    // The work directory is made on first use; what cannot be written is named with its reason.
    void workFilesInAFolderThatIsMissingOrBlocked() {
        QTemporaryDir dir;
        QWidget total, probe;
        total.resize(50, 40);
        probe.resize(50, 40);
        const QString fresh = dir.filePath(QStringLiteral("cache/varnek"));
        // The nested folder cache/varnek does not exist yet and is created by the call.
        QCOMPARE(saveMeasurementPictures(&total, &probe, fresh), QString());
        QVERIFY(QFile::exists(QDir(fresh).filePath(QStringLiteral("Probe.bmp"))));

        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // This path runs through a regular file, so the folder cannot be created.
        const QString blocked = dir.filePath(QStringLiteral("blocker/varnek"));
        const QString problem = saveMeasurementPictures(&total, &probe, blocked);
        QVERIFY2(problem.startsWith(QStringLiteral("Cannot create the folder ") + QDir::toNativeSeparators(blocked) +
                                    QStringLiteral(": ")),
                 qPrintable(problem));
        // The message must carry a non-empty reason after the colon, not just the path.
        QVERIFY(problem.size() > QStringLiteral("Cannot create the folder : ").size() + blocked.size());

        ScriptedPrompter prompter;
        QVERIFY(!mailLeakageReport(mailInput(), blocked, prompter).has_value());
        QCOMPARE(prompter.asked().size(), std::size_t(1));
        // mailLeakageReport reports the same folder message through the prompter.
        QCOMPARE(prompter.asked()[0].text, problem);

        // A picture that cannot be written stops the mailed report before its page.
        QVERIFY(QDir(fresh).mkdir(QStringLiteral("harm1_10510123_03-17-200414-05-09.bmp")));
        ScriptedPrompter second;
        QVERIFY(!mailLeakageReport(mailInput(), fresh, second).has_value());
        QCOMPARE(second.asked().size(), std::size_t(1));
        QVERIFY(second.asked()[0].text.startsWith(
            QStringLiteral("Cannot write ") +
            QDir::toNativeSeparators(QDir(fresh).filePath(QStringLiteral("harm1_10510123_03-17-200414-05-09.bmp")))));
        QVERIFY(!QFile::exists(QDir(fresh).filePath(QStringLiteral("report.htm"))));
    }

    // ReportPreview takes a render callback and an optional HTML callback, and runs counts the
    // calls to the render callback. Showing the preview renders at least once, which QTRY_VERIFY
    // waits for, and savePdf renders exactly once more.
    void previewRendersAgainForEveryRun() {
        int runs = 0;
        ReportPreview preview(nullptr, QStringLiteral("Report of resistive leakage current data"),
                              TReportForm::pageLayout(), [&runs](QPagedPaintDevice* d) {
                                  ++runs;
                                  QPainter(d).drawText(10, 10, QStringLiteral("x"));
                              },
                              [] { return QByteArray("<HTML></HTML>"); });
        QCOMPARE(preview.windowTitle(), QStringLiteral("Report of resistive leakage current data"));
        QVERIFY(preview.findChild<QAction*>(QStringLiteral("actionSavePdf")));
        QVERIFY(preview.findChild<QAction*>(QStringLiteral("actionSaveHtml")));
        preview.show();
        QTRY_VERIFY(runs >= 1);
        QTemporaryDir dir;
        const int before = runs;
        QVERIFY(preview.savePdf(dir.filePath(QStringLiteral("r.pdf"))));
        QCOMPARE(runs, before + 1);
        QVERIFY(preview.saveHtml(dir.filePath(QStringLiteral("r.html"))));
        preview.close();

        // Without an HTML callback, the preview offers no actionSaveHtml.
        ReportPreview pdfOnly(nullptr, QStringLiteral("x"), TReportForm::pageLayout(), [](QPagedPaintDevice*) {});
        QVERIFY(!pdfOnly.findChild<QAction*>(QStringLiteral("actionSaveHtml")));
    }

    void tableReportAsHtml() {
        const QByteArray html = TReportForm(nullptr, leakageInput(true)).html();
        QVERIFY(html.contains("<TITLE>Report of resistive leakage current data</TITLE>"));
        // Row 2 has no time, and the numeric cells are right-aligned.
        QVERIFY(html.contains("<TR><TD>2</TD><TD>18/03/2004</TD><TD align=right>30.1</TD><TD align=right>25.5</TD></TR>"));
        QVERIFY(html.contains("percent of maximum recommended (%):</B></TD><TD>51.0</TD>"));
        QVERIFY(html.contains("\xB5"));
    }
};

QTEST_MAIN(ReportCommandsTest)
#include "ReportCommandsTest.moc"
