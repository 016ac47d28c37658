#include "reports/ui/WaveformPicture.h"

#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

namespace varnek::reports {

QImage waveformPicture(std::span<const float> samples, QSize size) {
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* series = new QLineSeries;
    series->setPen(QPen(Qt::red, 1));
    for (std::size_t i = 0; i < samples.size(); ++i) series->append(static_cast<qreal>(i), samples[i]);
    chart->addSeries(series);

    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    x->setRange(0, samples.size() > 1 ? static_cast<qreal>(samples.size() - 1) : kSamplesPerChannel - 1);
    if (samples.empty()) {
        y->setRange(0, 1);
    } else {
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        const double margin = *high > *low ? 0.0 : 1.0;  // a flat line still needs a range
        y->setRange(*low - margin, *high + margin);
    }
    for (QValueAxis* axis : {x, y}) {
        axis->setLabelsVisible(false);
        axis->setGridLineVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setLinePen(QPen(Qt::black, 1));
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);

    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns the chart from here on
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    // The plot area spans 5 % to 95 % of the picture in each direction: the margins make room
    // for nothing else, since the axes carry no labels.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(size.width() / 20, size.height() / 20, size.width() / 20, size.height() / 20));
    // The chart lays itself out lazily; a chart that is never shown must be told to do it now.
    chart->layout()->activate();
    QCoreApplication::processEvents();

    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

bool saveWaveformPicture(const std::array<float, kSamplesPerChannel>& samples, QSize size, const QString& path) {
    return waveformPicture(samples, size).save(path, "BMP");
}

}  // namespace varnek::reports
