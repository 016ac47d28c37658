/*
 * Checks PlotPager's window over history rows and what plotPage and plotValueRange derive from it.
 * reset(n) starts a page of at most 15 measurements at index 0. scrollBy moves the page by whole
 * measurements within the data and reports whether it moved. plotPage builds the bar series and
 * axis labels for the visible indices. plotValueRange gives the vertical span that covers every
 * bar and, in resistive mode, the limit line.
 */
#include "analysis/PlotPage.h"
#include "analysis/PlotPager.h"

#include <gtest/gtest.h>

namespace varnek::analysis {
namespace {

std::vector<ResistiveRow> resistiveRows(int n) {
    std::vector<ResistiveRow> rows;
    // Row i has ResCurrent 10+i and StdCond 20+i, so a series' first value shows which row a page
    // starts at.
    for (int i = 0; i < n; ++i) rows.push_back({10200001, {}, 20, 130, 10.0 + i, 20.0 + i, 50, {}});
    return rows;
}

QStringList numbers(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::number(i);
    return out;
}

struct PageCase {
    int rows;
    double axisMax;
    QStringList labels;
    int firstIndex;
    int lastIndex;
};

TEST(PlotPaging, FirstPageAfterAFill) {
    // A page that is not full gets a trailing blank label and an axis maximum equal to the row
    // count, for example 5 rows give 0..5. A full page shows indices 0..14 on axis 0..14, whether
    // there are 15 or 40 rows.
    const PageCase cases[] = {
        {1, 1, {"1", " "}, 0, 0},
        {5, 5, numbers(1, 5) << " ", 0, 4},
        {14, 14, numbers(1, 14) << " ", 0, 13},
        {15, 14, numbers(1, 15), 0, 14},
        {40, 14, numbers(1, 15), 0, 14},
    };
    for (const PageCase& c : cases) {
        PlotPager pager;
        pager.reset(c.rows);
        EXPECT_EQ(pager.axisMinimum(), 0) << c.rows;
        EXPECT_EQ(pager.axisMaximum(), c.axisMax) << c.rows;
        EXPECT_EQ(pager.firstIndex(), c.firstIndex) << c.rows;
        EXPECT_EQ(pager.lastIndex(), c.lastIndex) << c.rows;
        const auto rows = resistiveRows(c.rows);
        const PlotPage page = plotPage(LeakageMode::Resistive, rows, {}, pager, 312.5F);
        EXPECT_EQ(page.labels, c.labels) << c.rows;
        EXPECT_EQ(page.series1.size(), c.lastIndex + 1) << c.rows;
        EXPECT_EQ(page.series1.front(), 10.0);
        EXPECT_EQ(page.series2.front(), 20.0);
        // The third series repeats the limit once for each visible bar.
        EXPECT_EQ(page.series3, QList<double>(c.lastIndex + 1, 312.5)) << c.rows;
    }
}

TEST(PlotPaging, ScrollingMovesThePageByWholeMeasurementsWithinTheData) {
    PlotPager pager;
    pager.reset(40);
    // Scrolling by 3 shifts both the axis and the indices to 3..17, so the labels count from 4 and
    // the first bar is row 3's 13.0.
    EXPECT_TRUE(pager.scrollBy(3));
    EXPECT_EQ(pager.axisMinimum(), 3);
    EXPECT_EQ(pager.axisMaximum(), 17);
    EXPECT_EQ(pager.firstIndex(), 3);
    EXPECT_EQ(pager.lastIndex(), 17);
    const auto rows = resistiveRows(40);
    const PlotPage page = plotPage(LeakageMode::Resistive, rows, {}, pager, 1.0F);
    EXPECT_EQ(page.labels, numbers(4, 18));
    EXPECT_EQ(page.series1.front(), 13.0);

    EXPECT_TRUE(pager.scrollBy(100));  // stops with the last measurement at the right edge
    // With 40 rows the last possible start is 40 - 15 = 25.
    EXPECT_EQ(pager.firstIndex(), 25);
    EXPECT_EQ(pager.lastIndex(), 39);
    EXPECT_FALSE(pager.scrollBy(1));
    EXPECT_TRUE(pager.scrollBy(-100));
    EXPECT_EQ(pager.first(), 0);
    EXPECT_FALSE(pager.scrollBy(-1));

    pager.reset(10);  // a page that is not full does not scroll
    EXPECT_FALSE(pager.scrollBy(2));
}

TEST(PlotPaging, EmptyHistoryHasNoVisibleMeasurement) {
    PlotPager pager;
    pager.reset(0);
    // With no rows there is no first visible measurement, and the page has no labels.
    EXPECT_FALSE(pager.firstVisible());
    EXPECT_EQ(pager.visibleCount(), 0);
    EXPECT_TRUE(plotPage(LeakageMode::Total, {}, {}, pager, 1.0F).labels.isEmpty());
}

TEST(PlotPaging, TotalModeFillsOnlyTheSecondSeriesInSinglePrecision) {
    const std::vector<TotalRow> total{{1, {}, 20, 0.1, {}}, {1, {}, 20, 2.5, {}}};
    PlotPager pager;
    pager.reset(2);
    const PlotPage page = plotPage(LeakageMode::Total, {}, total, pager, 99.0F);
    EXPECT_TRUE(page.series1.isEmpty());
    EXPECT_TRUE(page.series3.isEmpty());
    // Total values pass through float, so 0.1 comes back as the float 0.1 widened to double, not
    // the double 0.1.
    EXPECT_EQ(page.series2, (QList<double>{static_cast<double>(0.1F), 2.5}));
    EXPECT_EQ(page.labels, (QStringList{"1", "2", " "}));
}

TEST(PlotPaging, ValueRangeCoversEveryBarAndTheLimitLine) {
    const auto rows = resistiveRows(40);  // ResCurrent 10..49, StdCond 20..59
    // The limit 312.5 is above every bar (the highest StdCond is 59), so it sets the maximum. With
    // a limit of 1.0 the tallest bar, 59, sets it instead.
    auto r = plotValueRange(LeakageMode::Resistive, rows, {}, 312.5F);
    EXPECT_EQ(r.minimum, 0);
    EXPECT_EQ(r.maximum, 312.5);
    r = plotValueRange(LeakageMode::Resistive, rows, {}, 1.0F);
    EXPECT_EQ(r.maximum, 59);
    const std::vector<TotalRow> total{{1, {}, 20, -2, {}}, {1, {}, 20, 4, {}}};
    // The total range follows the data in both directions, including negatives, and ignores the
    // limit.
    r = plotValueRange(LeakageMode::Total, {}, total, 312.5F);
    EXPECT_EQ(r.minimum, -2);
    EXPECT_EQ(r.maximum, 4);
}

}  // namespace
}  // namespace varnek::analysis
