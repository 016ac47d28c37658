#pragma once

#include <QChartView>

#include <span>

class QLineSeries;
class QValueAxis;

namespace varnek::analysis {

// A small chart of one sampled channel: the samples as a red curve through the points 0, 1, ...
// on a white, flat background, without legend or axis labels.
class WaveformChart : public QChartView {
    Q_OBJECT
public:
    explicit WaveformChart(QWidget* parent);

    void setSamples(std::span<const float> samples);
    void clearSamples();

    QLineSeries* curve = nullptr;

private:
    QValueAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
};

}  // namespace varnek::analysis
