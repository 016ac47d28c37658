#include "analysis/ui/LeakagePlot.h"

#include "analysis/PlotPage.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>

#include <cmath>

namespace varnek::analysis {

namespace {

const QColor kLime(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 160);
const QColor kRed(255, 0, 0);
// A bar is 30 % of its measurement's slot; two stand side by side.
constexpr qreal kBarWidth = 0.3;

}  // namespace

LeakagePlot::LeakagePlot(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("DBChart1"));
    setToolTip(QStringLiteral("Press right mouse button and drag mouse to scroll data"));
    setRenderHint(QPainter::Antialiasing, false);

    auto* c = new QChart;
    c->setTitle({});
    c->setBackgroundBrush(palette().window());
    c->setBackgroundRoundness(0);
    c->setPlotAreaBackgroundVisible(false);
    c->setMargins(QMargins(4, 4, 4, 0));
    c->setAnimationOptions(QChart::NoAnimation);
    // "#,##0.0": the locale's thousands separators with one decimal.
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    c->setLocale(locale);
    c->setLocalizeNumbers(true);

    bars = new QBarSeries;
    bars->setObjectName(QStringLiteral("bars"));
    Series1 = new QBarSet(QStringLiteral("Resistive current"));
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setColor(kLime);
    Series1->setBorderColor(Qt::black);
    Series2 = new QBarSet(QStringLiteral("Total leakage current"));
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setColor(kBlue);
    Series2->setBorderColor(Qt::black);
    bars->append(Series2);
    bars->setLabelsVisible(false);
    Series3 = new QLineSeries;
    Series3->setObjectName(QStringLiteral("Series3"));
    Series3->setName(QStringLiteral("Maximum recommended in standard conditions"));
    Series3->setPen(QPen(kRed, 3));
    Series3->setPointsVisible(false);
    c->addSeries(bars);

    bottomAxis = new QBarCategoryAxis;
    bottomAxis->setTitleText(QStringLiteral("Measurement No."));
    bottomAxis->setGridLineVisible(false);
    leftAxis = new QValueAxis;
    leftAxis->setTitleText(QStringLiteral("Current (mApeak)"));
    leftAxis->setLabelFormat(QStringLiteral("%.1f"));
    leftAxis->setRange(0, 1);
    c->addAxis(bottomAxis, Qt::AlignBottom);
    c->addAxis(leftAxis, Qt::AlignLeft);
    bars->attachAxis(bottomAxis);
    bars->attachAxis(leftAxis);
    // The plot is low: small type keeps the axis titles whole.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    for (QAbstractAxis* a : std::initializer_list<QAbstractAxis*>{bottomAxis, leftAxis}) {
        a->setTitleFont(small);
        a->setLabelsFont(small);
    }
    c->legend()->setFont(small);
    c->legend()->setAlignment(Qt::AlignBottom);
    setChart(c);
    setBarWidth();
    showLegendFor(LeakageMode::Total);
}

LeakagePlot::~LeakagePlot() {
    // In total mode Series1 and Series3 are out of the chart, which frees only what it holds.
    if (!bars->barSets().contains(Series1)) delete Series1;
    if (!chart()->series().contains(Series3)) delete Series3;
}

void LeakagePlot::setLeftAxisTitle(const QString& title) { leftAxis->setTitleText(title); }

void LeakagePlot::useSets(LeakageMode mode) {
    // Total mode has one bar per measurement and no limit line: Series1 leaves the bar series, so
    // Series2 keeps the middle of its slot, and Series3 leaves the chart, so neither is listed in
    // the legend. Back in resistive mode they join again in their order.
    const bool resistive = mode == LeakageMode::Resistive;
    if (resistive == bars->barSets().contains(Series1)) return;
    if (resistive) {
        bars->take(Series2);
        bars->append(Series1);
        bars->append(Series2);
        chart()->addSeries(Series3);
        Series3->attachAxis(bottomAxis);
        Series3->attachAxis(leftAxis);
    } else {
        bars->take(Series1);
        chart()->removeSeries(Series3);
    }
    setBarWidth();
}

void LeakagePlot::setBarWidth() {
    // A slot is as wide as if a full page filled the axis, so a short history keeps slim bars.
    const int slotCount = pager_.rowCount() > 0 ? pager_.span() + 1 : PlotPager::kPointsPerPage;
    bars->setBarWidth(bars->count() * kBarWidth * slotCount / PlotPager::kPointsPerPage);
}

void LeakagePlot::showLegendFor(LeakageMode mode) {
    useSets(mode);
    Series2->setLabel(mode == LeakageMode::Resistive ? QStringLiteral("Standard condition")
                                                     : QStringLiteral("Total leakage current"));
    // The bars are blue, their legend entry navy.
    for (QLegendMarker* m : chart()->legend()->markers(bars))
        if (m->label() == Series2->label()) m->setBrush(kNavy);
}

void LeakagePlot::clearSeries() {
    Series1->remove(0, Series1->count());
    Series2->remove(0, Series2->count());
    Series3->clear();
    bottomAxis->clear();
    resistive_ = nullptr;
    total_ = nullptr;
}

void LeakagePlot::fill(LeakageMode mode, const std::vector<ResistiveRow>& resistive,
                       const std::vector<TotalRow>& total, float maxRecommended) {
    mode_ = mode;
    resistive_ = &resistive;
    total_ = &total;
    maxRecommended_ = maxRecommended;
    useSets(mode);
    pager_.reset(static_cast<int>(mode == LeakageMode::Resistive ? resistive.size() : total.size()));
    setBarWidth();

    const PlotValueRange range = plotValueRange(mode, resistive, total, maxRecommended);
    if (pager_.rowCount() > 0) {
        leftAxis->setRange(range.minimum, range.maximum > range.minimum ? range.maximum : range.minimum + 1);
        leftAxis->applyNiceNumbers();
    }
    showPage();
    showLegendFor(mode);
}

void LeakagePlot::showPage() {
    const PlotPage page = resistive_ && total_ ? plotPage(mode_, *resistive_, *total_, pager_, maxRecommended_)
                                               : PlotPage{};
    Series1->remove(0, Series1->count());
    Series2->remove(0, Series2->count());
    if (mode_ == LeakageMode::Resistive) Series1->append(page.series1);
    Series2->append(page.series2);
    QList<QPointF> line;
    line.reserve(page.series3.size());
    for (int i = 0; i < page.series3.size(); ++i) line << QPointF(i, page.series3[i]);
    Series3->replace(line);
    bottomAxis->setCategories(page.labels);
    emit scrolled();
}

bool LeakagePlot::scrollBy(int delta) {
    if (!pager_.scrollBy(delta)) return false;
    showPage();
    return true;
}

void LeakagePlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        dragging_ = true;
        dragStartX_ = qRound(event->position().x());
        dragStartFirst_ = pager_.first();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void LeakagePlot::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QChartView::mouseMoveEvent(event);
        return;
    }
    // The bars follow the mouse: dragging to the left brings later measurements into view.
    const qreal slot = chart()->plotArea().width() / (pager_.span() + 1);
    if (slot <= 0) return;
    const int moved = static_cast<int>(std::lround((qRound(event->position().x()) - dragStartX_) / slot));
    const int target = dragStartFirst_ - moved;
    if (target != pager_.first()) scrollBy(target - pager_.first());
    event->accept();
}

void LeakagePlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && dragging_) {
        dragging_ = false;
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

}  // namespace varnek::analysis
