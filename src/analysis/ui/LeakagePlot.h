#pragma once

#include "analysis/LeakageHistory.h"
#include "analysis/LeakageMode.h"
#include "analysis/PlotPager.h"

#include <QChartView>

#include <vector>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QLineSeries;
class QValueAxis;

namespace varnek::analysis {

// The bar plot of the leakage current window. One group per measurement, numbered from the
// oldest: `Series1` (lime) the measured resistive current and `Series2` (blue bars, navy in the
// legend) the converted or the total current, side by side, and `Series3` the red limit line.
// Only the page in view is held by the series: a fill or a scroll step puts at most 15
// measurements into them, however long the history. Dragging with the right mouse button
// scrolls by whole measurements.
class LeakagePlot : public QChartView {
    Q_OBJECT
public:
    explicit LeakagePlot(QWidget* parent);
    ~LeakagePlot() override;

    // Fills the plot with the history of `mode` (the lists must stay valid until the next fill or
    // clear) and shows the first page.
    void fill(LeakageMode mode, const std::vector<ResistiveRow>& resistive, const std::vector<TotalRow>& total,
              float maxRecommended);
    // Empties the series; the axis range stays.
    void clearSeries();
    // Legend entries and the title of Series2 for the mode.
    void showLegendFor(LeakageMode mode);
    void setLeftAxisTitle(const QString& title);

    // Moves the page by `delta` measurements; false when it could not move.
    bool scrollBy(int delta);
    const PlotPager& pager() const { return pager_; }

    QBarSeries* bars = nullptr;
    QBarSet* Series1 = nullptr;
    QBarSet* Series2 = nullptr;
    QLineSeries* Series3 = nullptr;
    QBarCategoryAxis* bottomAxis = nullptr;
    QValueAxis* leftAxis = nullptr;

signals:
    // After every fill and every scroll step.
    void scrolled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showPage();
    void useSets(LeakageMode mode);
    void setBarWidth();

    PlotPager pager_;
    LeakageMode mode_ = LeakageMode::Total;
    const std::vector<ResistiveRow>* resistive_ = nullptr;
    const std::vector<TotalRow>* total_ = nullptr;
    float maxRecommended_ = 1.0F;
    bool dragging_ = false;
    int dragStartX_ = 0;
    int dragStartFirst_ = 0;
};

}  // namespace varnek::analysis
