/*
 * Checks the arrester setup list printout. renderSetupReport draws the rows onto a QPdfWriter that
 * uses setupReportPageLayout, and renderedPages reads the result back through pdftotext -layout,
 * split into pages at form feeds. row() builds an ArresterRecord with fields that are known in
 * advance.
 */
#include "transceiver/SetupTexts.h"
#include "transceiver/ui/Setupreportform.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace varnek;
using namespace varnek::setup;

namespace {

db::ArresterRecord row(std::int64_t id, const char* station, const char* pos, const char* phase, int mode) {
    db::ArresterRecord r;
    r.id = id;
    r.station = QString::fromUtf8(station);
    r.pos = QString::fromUtf8(pos);
    r.phase = QString::fromUtf8(phase);
    // Each part is cut to three characters and padded with underscores, so "North", "T1" and "R"
    // give "Nor_T1__R__".
    r.staPosPha = QStringLiteral("%1_%2_%3").arg(r.station.left(3).leftJustified(3, QLatin1Char('_')),
                                                 r.pos.left(3).leftJustified(3, QLatin1Char('_')),
                                                 r.phase.left(3).leftJustified(3, QLatin1Char('_')));
    r.type = QStringLiteral("PEX-%1").arg(id % 100);
    r.mode = mode;
    // Mode 3 gives 132 and any other mode gives 76.2, which the tests match with the phase-phase
    // and phase-ground captions.
    r.sysVoltage = mode == 3 ? 132 : 76.2;
    r.aId = QStringLiteral("A%1").arg(id);
    return r;
}

// Renders the list to a PDF and returns its text as pdftotext lays it out, page by page.
QStringList renderedPages(const std::vector<db::ArresterRecord>& rows, const QString& pdf) {
    {
        QPdfWriter writer(pdf);
        writer.setPageLayout(setupReportPageLayout());
        renderSetupReport(&writer, rows);
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A tool that times out or fails gives no pages, so the page-count checks fail.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends its last page with a form feed, and the empty piece after it is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

}  // namespace

class SetupReportTest : public QObject {
    Q_OBJECT
private slots:
    void printsOneBlockPerRowWithItsFields() {
        QTemporaryDir dir;
        std::vector<db::ArresterRecord> rows;
        // Eight rows, only i = 3 with mode 1, plus the first row again make nine blocks. Eight of
        // them use mode 3, which is why 8 phase-phase captions and 1 phase-ground caption are
        // expected.
        for (int i = 0; i < 8; ++i) rows.push_back(row(10500001 + i, "North", "T1", "R", i == 3 ? 1 : 3));
        rows.push_back(rows.front());  // an arrester listed twice is printed twice
        const QStringList pages = renderedPages(rows, dir.filePath(QStringLiteral("list.pdf")));
        QCOMPARE(pages.size(), 2);
        const QString all = pages.join(QLatin1Char('\n'));
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains(kReportTitle));
            QVERIFY(pages[i].contains(QRegularExpression(QStringLiteral("Page:\\s*%1").arg(i + 1))));
        }
        QCOMPARE(all.count(QStringLiteral("Sensor serial number:")), 9);
        QCOMPARE(all.count(QRegularExpression(QStringLiteral("Sensor serial number:\\s+10500001\\b"))), 2);
        QCOMPARE(all.count(QStringLiteral("System voltage phase-phase(kVrms):")), 8);
        QCOMPARE(all.count(QStringLiteral("System voltage phase-ground(kVrms):")), 1);
        QVERIFY(all.contains(QRegularExpression(QStringLiteral("phase-ground\\(kVrms\\):\\s+76.2"))));
        QCOMPARE(all.count(QRegularExpression(QStringLiteral("\\bERR\\s+OK\\b"))), 9);
        for (const char* caption : {"Arrester identification:", "Station:", "Position:", "Phase:", "Arrester type:",
                                    "Arrester serial number:"})
            QCOMPARE(all.count(QString::fromLatin1(caption)), 9);
        QVERIFY(all.contains(QRegularExpression(QStringLiteral("Arrester identification:\\s+Nor_T1__R__"))));
        // The serial "A10500004" comes from row i = 3.
        QVERIFY(all.contains(QRegularExpression(QStringLiteral("Arrester serial number:\\s+A10500004"))));
        // Block order follows the rows.
        QVERIFY(all.indexOf(QStringLiteral("10500002")) < all.indexOf(QStringLiteral("10500008")));
    }

    void anEmptyListIsOnePageWithItsHeader() {
        QTemporaryDir dir;
        const QStringList pages = renderedPages({}, dir.filePath(QStringLiteral("empty.pdf")));
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(kReportTitle));
        QVERIFY(!pages[0].contains(QStringLiteral("Sensor serial number:")));
    }

    void previewIsA4PortraitWithTenMillimetreMargins() {
        QVERIFY(QFile::exists(QStringLiteral(":/images/logo.svg")));
        // A single-row list is enough to build the preview form and read its printer's layout.
        TFormSetupReport report({row(10500001, "North", "T1", "R", 3)}, nullptr);
        QCOMPARE(report.windowTitle(), kReportTitle);
        const QPageLayout layout = report.printer()->pageLayout();
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(layout.orientation(), QPageLayout::Portrait);
        QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
        QCOMPARE(report.rows().size(), std::size_t(1));
    }

    // Not a check: the first page as a picture, to look at.
    void rendersAPicture() {
        std::vector<db::ArresterRecord> rows;
        for (int i = 0; i < 8; ++i) rows.push_back(row(10500001 + i, "North", i < 4 ? "T1" : "T2", i % 2 ? "S" : "R", i % 2 ? 1 : 3));
        // The PDF goes into the build folder, where it stays after the test so it can be looked
        // at.
        const QString pdf = QStringLiteral(VARNEK_BUILD_DIR "/setup-report.pdf");
        {
            QPdfWriter writer(pdf);
            writer.setPageLayout(setupReportPageLayout());
            renderSetupReport(&writer, rows);
        }
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
};

QTEST_MAIN(SetupReportTest)
#include "SetupReportTest.moc"
