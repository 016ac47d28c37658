/*
 * Keeps a row count and the first axis position. Every scroll goes through scrollTo, which clamps
 * the position to 0 ... lastFirst(), and the visible indices are derived from these two numbers.
 */
#include "analysis/PlotPager.h"

#include <algorithm>

namespace varnek::analysis {

void PlotPager::reset(int rowCount) {
    rowCount_ = std::max(0, rowCount);
    first_ = 0;
}

// With 100 rows the span is 14, so 15 measurements are shown; with 5 rows it is 5.
int PlotPager::span() const { return std::min(rowCount_, kPointsPerPage - 1); }

// With 100 rows this is 100 - 1 - 14 = 85, so the last page shows rows 85 to 99. With 10 rows it
// is 10 - 1 - 10 = -1, which is raised to 0.
int PlotPager::lastFirst() const { return std::max(0, rowCount_ - 1 - span()); }

bool PlotPager::scrollBy(int delta) { return scrollTo(first_ + delta); }

bool PlotPager::scrollTo(int first) {
    // It returns false when clamping leaves the position unchanged, so callers refill the plot
    // only after a real move.
    const int clamped = std::clamp(first, 0, lastFirst());
    if (clamped == first_) return false;
    first_ = clamped;
    return true;
}

std::optional<int> PlotPager::firstVisible() const {
    if (rowCount_ == 0 || first_ > rowCount_ - 1) return std::nullopt;
    return std::max(first_, 0);
}

std::optional<int> PlotPager::lastVisible() const {
    if (rowCount_ == 0 || first_ > rowCount_ - 1) return std::nullopt;
    return std::min(first_ + span(), rowCount_ - 1);
}

int PlotPager::visibleCount() const {
    const auto a = firstVisible();
    const auto b = lastVisible();
    return a && b ? *b - *a + 1 : 0;
}

}  // namespace varnek::analysis
