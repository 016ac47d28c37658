/*
 * Checks the HTML report writers byte for byte against golden files under the test data directory,
 * with substring checks for edge cases. Inputs come from ReportFixture, so changing a fixture
 * value means updating the goldens. Other tests derive the mailed report's harmonic texts from
 * synthetic waveforms, and check that the file writers add the suffix and report open failures on
 * stderr and through the prompter.
 */
#include "ReportFixture.h"

#include "reports/LeakageHtmlReport.h"
#include "reports/ReportFile.h"
#include "reports/SurgeHtmlReport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;

namespace {

// Fails at once when the golden is missing, so an empty output cannot pass against an empty
// golden. The size check gives a short message before the full dump of the actual text.
void expectSameBytes(const QByteArray& actual, const char* goldenName) {
    const QByteArray expected = golden(goldenName);
    ASSERT_FALSE(expected.isEmpty()) << goldenName;
    EXPECT_EQ(actual.size(), expected.size()) << goldenName;
    EXPECT_EQ(actual, expected) << goldenName << "\n" << actual.toStdString();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SavedLeakageReport, ResistiveMatchesGolden) {
    expectSameBytes(savedLeakageReport(leakageInput(true)), "saved_resistive.html");
}

TEST(SavedLeakageReport, TotalHasNoSummaryAndOneValueColumn) {
    expectSameBytes(savedLeakageReport(leakageInput(false)), "saved_total.html");
}

TEST(SavedLeakageReport, EmptyHistoryWritesNoTables) {
    LeakageReportInput in = leakageInput(true);
    in.resistiveRows.clear();
    expectSameBytes(savedLeakageReport(in), "saved_resistive_empty.html");
}

TEST(SavedLeakageReport, ZeroRecommendedGivesZeroPercent) {
    LeakageReportInput in = leakageInput(true);
    // With the first row's recommended value at 0, both checked summary cells show 0.0.
    in.resistiveRows.front().recommended = 0;
    const QByteArray page = savedLeakageReport(in);
    EXPECT_TRUE(page.contains("maximum recommended (%):</B></TD><TD> 0.0</TD>"));
    // The page is single-byte encoded, with µ as 0xB5. The literal is split because "\xB5A" would
    // be read as one longer hex escape.
    EXPECT_TRUE(page.contains("standard conditions (\xB5" "Apeak):</B></TD><TD> 0.0</TD>"));
}

TEST(SavedLeakageReport, SingleModeArresterGetsPhaseGroundLabel) {
    LeakageReportInput in = leakageInput(false);
    // Mode 1 with no operating voltage switches the label to phase-ground and leaves both value
    // cells empty.
    in.arrester->mode = 1;
    in.arrester->opVoltage.reset();
    const QByteArray page = savedLeakageReport(in);
    EXPECT_TRUE(page.contains("<B>System voltage phase-ground(kVrms):</B>"));
    EXPECT_TRUE(page.contains("(kVrms):</B> </TD> <TD></TD><TD></TD></TR>"));
}

TEST(MailedLeakageReport, MatchesGolden) {
    // The mailed report holds locale-formatted dates, so the locale is fixed before comparing it
    // with the golden.
    useFixedLocale();
    const MailHarmonicTexts texts{QStringLiteral("12.3 mApeak"), QStringLiteral("4.5 %"),
                                  QStringLiteral("67.8 µApeak"), QStringLiteral("1.2 %")};
    expectSameBytes(mailedLeakageReport(leakageInput(true), texts), "mailed_resistive.htm");
}

TEST(MailedLeakageReport, HarmonicTextsFromWaveforms) {
    // 3200 counts peak of fundamental and 320 of third harmonic on the current channel (scale 320),
    // 1950 counts on the probe (scale 19500); one period is 36 samples at 50 Hz.
    Waveforms w;
    for (int j = 0; j < kSamplesPerChannel; ++j) {
        // The angle a completes one period every 36 samples, and 32768 is the zero offset.
        // Expected: 3200/320 = 10.0 mA; 320/3200 = 10.0 %; 1950/19500 = 0.1 mA, shown as 100.0 µA;
        // the probe has no third harmonic, so 0.0 %.
        const double a = 2 * M_PI * j / 36;
        w.current[j] = static_cast<float>(32768 + 3200 * std::cos(a) + 320 * std::cos(3 * a));
        w.probe[j] = static_cast<float>(32768 + 1950 * std::cos(a));
    }
    const MailHarmonicTexts t = mailHarmonicTexts(w, 50, false);
    EXPECT_EQ(t.total1, QStringLiteral("10.0 mApeak"));
    EXPECT_EQ(t.total3, QStringLiteral("10.0 %"));
    EXPECT_EQ(t.probe1, QStringLiteral("100.0 µApeak"));
    EXPECT_EQ(t.probe3, QStringLiteral("0.0 %"));
}

TEST(MailedLeakageReport, FlatChannelLeavesPercentEmpty) {
    Waveforms flat;
    // Constant channels have no fundamental, so the percentages are left empty instead of dividing
    // by zero, while the amplitude still reads 0.0 mApeak.
    flat.current.fill(1000);
    flat.probe.fill(2000);
    const MailHarmonicTexts t = mailHarmonicTexts(flat, 60, true);
    EXPECT_EQ(t.total1, QStringLiteral("0.0 mApeak"));
    EXPECT_EQ(t.total3, QString());
    EXPECT_EQ(t.probe3, QString());
}

TEST(MailedLeakageReport, UnknownFrequencyThrows) {
    // A frequency of 0 gives no period length and must throw PPeriodException.
    EXPECT_THROW(mailHarmonicTexts(Waveforms{}, 0, false), PPeriodException);
}

TEST(MailedLeakageReport, WithoutMeasurementOnlyTitleArresterAndTextsAreAnswered) {
    LeakageReportInput in = leakageInput(true);
    in.resistiveRows.clear();
    // Without any reading, only the title, the station and the first harmonic text are filled; the
    // date cells and the image source stay empty.
    const QByteArray page = mailedLeakageReport(in, MailHarmonicTexts{QStringLiteral("T1"), {}, {}, {}});
    EXPECT_TRUE(page.contains("<H1>Resistive leakage current data report</H1>"));
    EXPECT_TRUE(page.contains("<TD><B>Station:</B> Oslo</TD>"));
    EXPECT_TRUE(page.contains("1st: T1</TD>"));
    EXPECT_TRUE(page.contains("          <TD></TD></TR>\r\n"));  // DATE and friends are empty
    EXPECT_TRUE(page.contains("<IMG src=></TD>"));
}

TEST(SurgeHtmlReport, MatchesGolden) { expectSameBytes(surgeHtmlReport(surgeInput()), "surge.html"); }

TEST(ReportFiles, HtmlSuffixIsAlwaysAppended) {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // The suffix is added even when the name already ends in .html, giving report.html.html, while
    // "report" becomes report.html. A successful write asks nothing.
    const auto saved = writeSavedLeakageReport(dir.filePath(QStringLiteral("report.html")), leakageInput(true), prompter);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, dir.filePath(QStringLiteral("report.html.html")));
    EXPECT_EQ(readFile(*saved), golden("saved_resistive.html"));

    const auto surge = writeSavedSurgeReport(dir.filePath(QStringLiteral("report")), surgeInput(), prompter);
    ASSERT_TRUE(surge.has_value());
    EXPECT_EQ(*surge, dir.filePath(QStringLiteral("report.html")));
    EXPECT_EQ(readFile(*surge), golden("surge.html"));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST(ReportFiles, UnwritableFileIsToldOnStandardErrorAndInAWarning) {
    QTemporaryDir dir;
    // The parent directories do not exist, so opening fails. Each writer prints one line to stderr
    // and raises one Warning, whose text gives the native path with .html and then the reason.
    const QString missingDir = dir.filePath(QStringLiteral("no/such/dir/report"));
    ScriptedPrompter prompter;
    testing::internal::CaptureStderr();
    const auto leakage = writeSavedLeakageReport(missingDir, leakageInput(true), prompter);
    const auto surge = writeSavedSurgeReport(missingDir, surgeInput(), prompter);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(leakage.has_value());
    EXPECT_FALSE(surge.has_value());
    EXPECT_EQ(err, "Cannot open output file.\nCannot open output file.\n");
    ASSERT_EQ(prompter.asked().size(), 2U);
    EXPECT_EQ(prompter.asked()[0].kind, Prompter::Kind::Warning);
    // The box also names the file and the reason.
    EXPECT_TRUE(prompter.asked()[0].text.startsWith(QStringLiteral("Cannot open output file.\nCannot write ") +
                                                    QDir::toNativeSeparators(missingDir + QStringLiteral(".html")) +
                                                    QStringLiteral(": ")))
        << prompter.asked()[0].text.toStdString();
}
