#pragma once

#include <optional>

namespace varnek::analysis {

// Which measurements the leakage current plot shows. Measurement k (counted from 1) stands at
// position k - 1 of the bottom axis; the axis always spans min(n, 14) positions from `first`,
// so a full page shows 15 measurements and a shorter history leaves one empty slot on the right.
// Scrolling moves the span by whole measurements and keeps at least the last measurement on
// screen, so the plot cannot be dragged off its data.
class PlotPager {
public:
    static constexpr int kPointsPerPage = 15;

    // A new fill: `rowCount` measurements, the first page in view.
    void reset(int rowCount);

    int rowCount() const { return rowCount_; }
    // The axis range: first() ... first() + span().
    int first() const { return first_; }
    int span() const;
    double axisMinimum() const { return first_; }
    double axisMaximum() const { return first_ + span(); }
    // The largest first position scrolling reaches.
    int lastFirst() const;

    // Moves the range by `delta` positions (positive: towards later measurements), within
    // 0 ... lastFirst(). Returns whether it moved.
    bool scrollBy(int delta);
    bool scrollTo(int first);

    // Indices (0-based) of the first and last measurement inside the range; nothing when none is.
    std::optional<int> firstVisible() const;
    std::optional<int> lastVisible() const;
    // The rows the date boxes and the current measurement follow: the first and last visible
    // measurement, or 0 and the last row when none is visible.
    int firstIndex() const { return firstVisible().value_or(0); }
    int lastIndex() const { return lastVisible().value_or(rowCount_ - 1); }
    // Number of measurements in the range.
    int visibleCount() const;

private:
    int rowCount_ = 0;
    int first_ = 0;
};

}  // namespace varnek::analysis
