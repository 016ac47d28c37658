#include "analysis/ui/WaveformChart.h"

#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace varnek::analysis {

WaveformChart::WaveformChart(QWidget* parent) : QChartView(parent) {
    auto* c = new QChart;
    c->legend()->hide();
    c->setBackgroundBrush(Qt::white);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(2, 2, 2, 2));
    c->setAnimationOptions(QChart::NoAnimation);
    curve = new QLineSeries;
    curve->setPen(QPen(QColor(255, 0, 0), 1));
    c->addSeries(curve);
    xAxis_ = new QValueAxis;
    yAxis_ = new QValueAxis;
    for (QValueAxis* a : {xAxis_, yAxis_}) {
        a->setLabelsVisible(false);
        a->setGridLineVisible(false);
        a->setTickCount(2);
    }
    c->addAxis(xAxis_, Qt::AlignBottom);
    c->addAxis(yAxis_, Qt::AlignLeft);
    curve->attachAxis(xAxis_);
    curve->attachAxis(yAxis_);
    setChart(c);
    setFrameShape(QFrame::NoFrame);
}

void WaveformChart::setSamples(std::span<const float> samples) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i) points << QPointF(static_cast<qreal>(i), samples[i]);
    curve->replace(points);
    if (samples.empty()) return;
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    xAxis_->setRange(0, static_cast<qreal>(samples.size() - 1));
    const qreal pad = std::max<qreal>((*hi - *lo) * 0.05, 1.0);
    yAxis_->setRange(*lo - pad, *hi + pad);
}

void WaveformChart::clearSamples() { curve->clear(); }

}  // namespace varnek::analysis
