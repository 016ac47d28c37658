#pragma once

#include <QImage>
#include <QWidget>

#include <span>
#include <vector>

namespace varnek::analysis {

// A small chart of one sampled channel, drawn by the same drawing as the pictures of the mailed
// report: the samples as a red curve through the points 0, 1, ... on a white, flat background,
// without legend or axis labels.
class WaveformChart : public QWidget {
    Q_OBJECT
public:
    explicit WaveformChart(QWidget* parent);

    void setSamples(std::span<const float> samples);
    void clearSamples();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    std::vector<float> samples_;
    QImage picture_;
};

}  // namespace varnek::analysis
