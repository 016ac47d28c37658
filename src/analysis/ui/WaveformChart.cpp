#include "analysis/ui/WaveformChart.h"

#include "reports/ui/WaveformPicture.h"

#include <QPainter>

namespace varnek::analysis {

WaveformChart::WaveformChart(QWidget* parent) : QWidget(parent) {}

void WaveformChart::setSamples(std::span<const float> samples) {
    samples_.assign(samples.begin(), samples.end());
    redraw();
}

void WaveformChart::clearSamples() {
    samples_.clear();
    redraw();
}

void WaveformChart::redraw() {
    // Drawn when the samples or the size change, never while painting: the drawing lays out a
    // chart of its own.
    picture_ = size().isEmpty() ? QImage() : reports::waveformPicture(samples_, size());
    update();
}

void WaveformChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (picture_.size() != size()) redraw();
}

void WaveformChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(0, 0, picture_);
}

}  // namespace varnek::analysis
