/*
 * Wraps a `QPainter` on a paged device and converts millimetres to device dots. Every position is
 * offset by the band top, which `printBands` sets before each band. The font is chosen on each
 * text call from its style, so no call inherits an earlier call's style.
 */
#include "reports/ui/ReportPainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QSvgRenderer>

namespace varnek::reports {

namespace {

QFont reportFont(ReportPainter::Style style) {
    // Title is 14 pt and every other style 10 pt. Every style except Plain is bold, and only
    // Heading is underlined.
    QFont font(QStringLiteral("Arial"), style == ReportPainter::Style::Title ? 14 : 10);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(style != ReportPainter::Style::Plain);
    font.setUnderline(style == ReportPainter::Style::Heading);
    return font;
}

}  // namespace

ReportPainter::ReportPainter(QPagedPaintDevice* device)
    : device_(device), painter_(device), dotsPerMm_(device->logicalDpiY() / 25.4),
      widthMm_(device->width() / dotsPerMm_), heightMm_(device->height() / dotsPerMm_) {
    // A pen width of 0 is Qt's cosmetic pen, one device pixel wide.
    if (painter_.isActive()) painter_.setPen(QPen(Qt::black, 0));
}

QRectF ReportPainter::rect(double left, double top, double width, double height) const {
    return {left * dotsPerMm_, (bandTop_ + top) * dotsPerMm_, width * dotsPerMm_, height * dotsPerMm_};
}

// Building the font for `device_` resolves its point size at the device's resolution.
void ReportPainter::use(Style style) { painter_.setFont(QFont(reportFont(style), device_)); }

void ReportPainter::text(double left, double top, const QString& text, Style style) {
    if (text.isEmpty()) return;
    use(style);
    // A 1x1 mm box without clipping only anchors the text's top-left corner, and the text runs
    // past it.
    painter_.drawText(rect(left, top, 1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void ReportPainter::centredText(double left, double top, double width, const QString& text, Style style) {
    if (text.isEmpty()) return;
    use(style);
    // The width serves only for centring. Empty text draws nothing.
    painter_.drawText(rect(left, top, width, 1), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
}

void ReportPainter::image(double left, double top, double width, double height, const QImage& picture) {
    if (!picture.isNull()) painter_.drawImage(rect(left, top, width, height), picture);
}

void ReportPainter::logo(double left, double top, double width, double height) {
    QSvgRenderer renderer(QStringLiteral(":/images/logo.svg"));
    // The logo is read from the resources on every call. If it cannot be read, nothing is drawn.
    if (!renderer.isValid()) return;
    const QSizeF size = renderer.defaultSize();
    double w = width;
    // Fits the width first and keeps the aspect ratio. If that is too tall, it fits the height.
    // Example: a 2:1 logo in a 27.8x15.3 box is 27.8x13.9, placed 0.7 mm lower to centre it.
    double h = size.width() > 0 ? width * size.height() / size.width() : height;
    if (h > height) {
        h = height;
        w = size.height() > 0 ? height * size.width() / size.height() : width;
    }
    // Drawn on a picture of its own at 600 dpi: straight onto the page its text took the report's
    // last font (underlined after a heading) and the page's resolution, and ran out of its box.
    constexpr double kDotsPerMm = 600 / 25.4;
    // On the paper's white: a picture without transparency is one image in the PDF, not two.
    QImage picture(QSize(qRound(w * kDotsPerMm), qRound(h * kDotsPerMm)), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter onPicture(&picture);
        onPicture.setRenderHint(QPainter::Antialiasing);
        renderer.render(&onPicture);
    }
    // Centred in the requested box at the page's own resolution.
    painter_.drawImage(rect(left + (width - w) / 2, top + (height - h) / 2, w, h), picture);
}

// Forwards to the device. `printBands` calls this only from the second page on.
void ReportPainter::newPage() { device_->newPage(); }

}  // namespace varnek::reports
