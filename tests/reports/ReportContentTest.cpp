/*
 * Checks the text content that reports are built from, before any HTML: table summaries and
 * columns, single-measurement values and picture paths, surge class texts, and counts. All inputs
 * come from ReportFixture. Where dates are printed, the locale is fixed so the day/month order is
 * known.
 */
#include "ReportFixture.h"

#include "reports/MeasurementReportContent.h"
#include "reports/SurgeReportContent.h"
#include "reports/TableReportContent.h"

#include <gtest/gtest.h>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;

TEST(TableReportContent, ResistiveSummaryAndColumns) {
    // The maximum recommended value is the first row's 50.0, and the highest converted value is
    // 25.5 from the second row, so 25.5/50.0 gives 51.0 %. The current 30.06 is shown as 30.1.
    const TableReportContent c = tableReportContent(leakageInput(true));
    EXPECT_EQ(c.maxRecommended, QStringLiteral("50.0"));
    EXPECT_EQ(c.highestConverted, QStringLiteral("25.5"));
    EXPECT_EQ(c.highestPercent, QStringLiteral("51.0"));
    EXPECT_EQ(c.heading, QStringLiteral("No.                       Date and time                  "
                                        "Resistive current (µApeak)  Conv. to std. cond.(µApeak)"));
    EXPECT_DOUBLE_EQ(c.arresterValuesAtMm, 131.2);
    ASSERT_EQ(c.lines.size(), 3U);
    EXPECT_EQ(c.lines[1].current, QStringLiteral("30.1"));
    EXPECT_EQ(c.lines[1].converted, QStringLiteral("25.5"));
}

TEST(TableReportContent, EmptyOrZeroRecommendedGivesZeros) {
    LeakageReportInput in = leakageInput(true);
    // A zero maximum recommended value gives 0.0 % instead of a division by zero. With no rows,
    // every summary value is 0.0.
    in.resistiveRows.front().recommended = 0;
    EXPECT_EQ(tableReportContent(in).highestPercent, QStringLiteral("0.0"));
    in.resistiveRows.clear();
    const TableReportContent empty = tableReportContent(in);
    EXPECT_EQ(empty.maxRecommended, QStringLiteral("0.0"));
    EXPECT_EQ(empty.highestConverted, QStringLiteral("0.0"));
    EXPECT_EQ(empty.highestPercent, QStringLiteral("0.0"));
}

TEST(TableReportContent, TotalHasNoSummaryAndNoConvertedColumn) {
    const TableReportContent c = tableReportContent(leakageInput(false));
    EXPECT_FALSE(c.summary);
    EXPECT_EQ(c.heading, QStringLiteral("No.                       Date and time                  "
                                        "Total leakage current (mApeak)"));
    EXPECT_DOUBLE_EQ(c.arresterValuesAtMm, 79.4);
    // The total current 0.456 is shown with one decimal as 0.5.
    EXPECT_EQ(c.lines[0].current, QStringLiteral("0.5"));
    EXPECT_TRUE(c.lines[0].converted.isEmpty());
}

TEST(MeasurementReportContent, PercentOnlyWithBothValues) {
    const struct {
        double stdCond;
        double recommended;
        const char* percent;
        double valuesAt;
    } cases[] = {{10.0, 50.0, "20.0", 131.2}, {0.0, 50.0, "", 68.8}, {10.0, 0.0, "", 68.8}};
    for (const auto& k : cases) {
        db::LCDataRecord m = resistiveRow(at(2004, 3, 17), 12.34, k.stdCond, k.recommended);
        const MeasurementReportContent c = measurementReportContent({arrester(), m, QStringLiteral("/pictures")});
        EXPECT_EQ(c.values.back().value, QLatin1String(k.percent)) << k.stdCond << " " << k.recommended;
        EXPECT_DOUBLE_EQ(c.arresterValuesAtMm, k.valuesAt);
    }
    const MeasurementReportContent c =
        measurementReportContent({arrester(), resistiveRow(at(2004, 3, 17), 1, 1, 49.5), QStringLiteral("/pictures")});
    EXPECT_EQ(c.values.front().value, QStringLiteral("49.5"));  // Recommended as text, not reformatted
    // Both picture paths are the given directory joined with a fixed file name.
    EXPECT_EQ(c.totalPicture, QStringLiteral("/pictures/Total.bmp"));
    EXPECT_EQ(c.probePicture, QStringLiteral("/pictures/Probe.bmp"));
    EXPECT_EQ(c.arrester.rows[1].label, QStringLiteral("System voltage phase-phase (kVrms):"));
    EXPECT_EQ(c.arrester.rows[2].value, QStringLiteral("130"));
}

TEST(SurgeReportContent, ClassTexts) {
    const struct {
        const char* stored;
        const char* printed;
    } cases[] = {{"10", "10-99"},          {"100", "100-999"},
                 {"1000", "1000-4999"},    {"5000", "5000-9999"},
                 {"10000", ">10000"},      {"250", "250"},
                 {"", "Amplitude DB error"}, {"ten", "Amplitude DB error"}};
    for (const auto& k : cases)
        EXPECT_EQ(surgeReportClassText(QLatin1String(k.stored)), QLatin1String(k.printed)) << k.stored;
}

TEST(SurgeReportContent, CountsAndLinesInListOrder) {
    // The UK locale fixes the date as day/month/year, so the third surge reads 20/03/2004. Counts
    // follow the fixture: 1, 0, 1, 0, 1.
    useFixedLocale();
    const SurgeReportContent c = surgeReportContent(surgeInput());
    EXPECT_EQ(c.counts, (std::array<QString, 5>{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                                QStringLiteral("0"), QStringLiteral("1")}));
    ASSERT_EQ(c.lines.size(), 4U);
    EXPECT_EQ(c.lines[0].amplitude, QStringLiteral("1000-4999"));
    EXPECT_EQ(c.lines[2].date, QStringLiteral("20/03/2004"));
    EXPECT_EQ(c.lines[2].amplitude, QStringLiteral("250"));
    // Without an arrester the labels stay and the values are empty.
    SurgeReportInput none;
    const SurgeReportContent bare = surgeReportContent(none);
    EXPECT_EQ(bare.arrester.rows[6].label, QStringLiteral("Sensor serial number:"));
    EXPECT_TRUE(bare.arrester.rows[6].value.isEmpty());
}
