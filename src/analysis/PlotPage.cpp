/*
 * Turns the pager's visible range into the plot's labels and series, one slot per visible
 * measurement. It also computes the value range over the whole history, which the left axis keeps
 * while scrolling.
 */
#include "analysis/PlotPage.h"

#include <algorithm>
#include <cmath>

namespace varnek::analysis {

namespace {

// A value passes through float so the plot holds exactly what single precision keeps.
double asSingle(double v) { return static_cast<double>(static_cast<float>(v)); }

}  // namespace

PlotPage plotPage(LeakageMode mode, const std::vector<ResistiveRow>& resistive, const std::vector<TotalRow>& total,
                  const PlotPager& pager, float maxRecommended) {
    PlotPage page;
    const auto first = pager.firstVisible();
    const auto last = pager.lastVisible();
    // When no measurement is visible the page is left empty.
    if (!first || !last) return page;
    for (int i = *first; i <= *last; ++i) {
        page.labels << QString::number(i + 1);
        const auto at = static_cast<std::size_t>(i);
        if (mode == LeakageMode::Resistive) {
            page.series1 << asSingle(resistive[at].resCurrent);
            page.series2 << asSingle(resistive[at].stdCond);
            page.series3 << static_cast<double>(maxRecommended);
        } else {
            page.series2 << asSingle(total[at].totCurrent);
        }
    }
    // With 10 rows, span is 10 and the last visible row is 9; since 0 + 10 > 9, a blank eleventh
    // label is added. With 20 rows from first 0, span is 14 and the last row shown is 14, so no
    // blank slot is added.
    if (pager.first() + pager.span() > *last) page.labels << QStringLiteral(" ");
    return page;
}

PlotValueRange plotValueRange(LeakageMode mode, const std::vector<ResistiveRow>& resistive,
                              const std::vector<TotalRow>& total, float maxRecommended) {
    PlotValueRange range;
    // Non-finite values are skipped. The range starts at 0, so the minimum never rises above 0 and
    // the maximum never falls below it.
    const auto take = [&range](double v) {
        v = asSingle(v);
        if (!std::isfinite(v)) return;
        range.minimum = std::min(range.minimum, v);
        range.maximum = std::max(range.maximum, v);
    };
    if (mode == LeakageMode::Resistive) {
        // An empty resistive history keeps the range 0 to 0 and leaves out the limit line.
        if (resistive.empty()) return range;
        for (const ResistiveRow& r : resistive) {
            take(r.resCurrent);
            take(r.stdCond);
        }
        take(maxRecommended);
    } else {
        for (const TotalRow& r : total) take(r.totCurrent);
    }
    return range;
}

}  // namespace varnek::analysis
