#pragma once

#include "analysis/LeakageHistory.h"
#include "analysis/LeakageMode.h"
#include "analysis/PlotPager.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace varnek::analysis {

// What the plot's series hold for the page in view. Only the visible measurements are kept in
// the series, so scrolling a long history refills a few bars instead of moving thousands.
struct PlotPage {
    // Bottom axis labels, one per slot: the measurement numbers ("1", "2", ...) and, for a history
    // shorter than a page, one empty slot " " on the right.
    QStringList labels;
    QList<double> series1;  // ResCurrent (resistive mode only)
    QList<double> series2;  // StdCond (resistive) or TotCurrent (total)
    QList<double> series3;  // the limit line at every visible measurement (resistive mode only)
};

// The values as the plot draws them: read as single-precision numbers.
PlotPage plotPage(LeakageMode mode, const std::vector<ResistiveRow>& resistive, const std::vector<TotalRow>& total,
                  const PlotPager& pager, float maxRecommended);

// The left axis follows every value of the history (the limit line included) and keeps that range
// while scrolling; bars stand on 0.
struct PlotValueRange {
    double minimum = 0;
    double maximum = 0;
};
PlotValueRange plotValueRange(LeakageMode mode, const std::vector<ResistiveRow>& resistive,
                              const std::vector<TotalRow>& total, float maxRecommended);

}  // namespace varnek::analysis
