#pragma once

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QString>

class QImage;
class QPagedPaintDevice;

namespace varnek::reports {

// Every printed report: A4 portrait with 10 mm margins.
inline QPageLayout a4ReportLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// Draws a printed report in millimetres, relative to the top of the current band, on a printer, a
// PDF writer or the preview. Text is Arial 10 pt (Liberation Sans where Arial is not installed);
// values grow to the right instead of being cut off.
class ReportPainter {
public:
    enum class Style { Plain, Bold, Heading, Title };  // Heading: bold and underlined; Title: 14 pt bold

    explicit ReportPainter(QPagedPaintDevice* device);

    bool isActive() const { return painter_.isActive(); }
    double widthMm() const { return widthMm_; }
    double heightMm() const { return heightMm_; }

    // Positions below are measured from this band top (millimetres from the printable area's top).
    void setBandTop(double topMm) { bandTop_ = topMm; }

    void text(double left, double top, const QString& text, Style style = Style::Plain);
    // Centred in a field of `width`; a longer text grows to both sides.
    void centredText(double left, double top, double width, const QString& text, Style style);
    // A picture stretched over its frame; a null picture leaves the frame empty.
    void image(double left, double top, double width, double height, const QImage& picture);
    // The program's logo, as large as fits into the frame, centred.
    void logo(double left, double top, double width, double height);

    void newPage();

private:
    QRectF rect(double left, double top, double width, double height) const;
    void use(Style style);

    QPagedPaintDevice* device_;
    QPainter painter_;
    double dotsPerMm_;
    double widthMm_;
    double heightMm_;
    double bandTop_ = 0;
};

}  // namespace varnek::reports
