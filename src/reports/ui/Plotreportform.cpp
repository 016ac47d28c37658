/*
 * Prints the one-page measurement report through `printBands`. The header holds the arrester and
 * measurement values, a single detail band holds the two waveform pictures, and the footer holds
 * the logo. The content is rebuilt from `input_` on every `title()` and `render()` call. Preview
 * and print both hand `render` to their helper as the drawing callback.
 */
#include "reports/ui/Plotreportform.h"

#include "reports/MeasurementReportContent.h"
#include "reports/ui/BandPrinter.h"
#include "reports/ui/ReportPainter.h"
#include "reports/SaveNames.h"
#include "reports/ui/ReportPreview.h"

#include <QImage>
#include <QPrinter>

namespace varnek::reports {

namespace {

using Style = ReportPainter::Style;

// Millimetres. Header, detail and footer together take 278.3 mm.
constexpr double kHeaderHeight = 119.3;
constexpr double kDetailHeight = 137.8;
constexpr double kFooterHeight = 21.2;
// Eight row tops and six value tops. Since these arrays are indexed by the content sizes,
// `c.arrester.rows` must not exceed eight entries and `c.values` must not exceed six.
constexpr double kArresterRowTops[] = {18.5, 24.1, 30.4, 36.0, 41.5, 47.1, 52.7, 58.2};
// Tops of the measurement rows: each value on the line of its label, also the last three, which
// once sat a millimetre lower and read as belonging to no row.
constexpr double kValueTops[] = {65.6, 72.0, 78.3, 84.7, 91.0, 97.4};
constexpr double kValueLeft = 131.2;
constexpr double kPictureWidth = 79.4;
constexpr double kPictureHeight = 63.5;

// Drawn with the band top at 0, so these tops are page positions.
void header(ReportPainter& p, const MeasurementReportContent& c) {
    p.text(0, 1.6, c.title, Style::Title);
    p.text(0, 11.6, QStringLiteral("Station:"), Style::Bold);
    p.text(14.8, 11.6, c.arrester.station);
    p.text(50.8, 11.6, QStringLiteral("Position:"), Style::Bold);
    p.text(67.7, 11.6, c.arrester.pos);
    p.text(103.7, 11.6, QStringLiteral("Phase:"), Style::Bold);
    p.text(117.7, 11.6, c.arrester.phase);
    for (std::size_t i = 0; i < c.arrester.rows.size(); ++i) {
        p.text(0, kArresterRowTops[i], c.arrester.rows[i].label, Style::Bold);
        p.text(c.arresterValuesAtMm, kArresterRowTops[i], c.arrester.rows[i].value);
    }
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        p.text(0, kValueTops[i], c.values[i].label, Style::Bold);
        p.text(kValueLeft, kValueTops[i], c.values[i].value);
    }
    p.text(0, 103.7, QStringLiteral("Note"), Style::Bold);
    p.text(0, 109.0, c.note);
}

}  // namespace

TReportPlotForm::TReportPlotForm(QWidget* owner, MeasurementReportInput input)
    : owner_(owner), input_(std::move(input)) {}

QString TReportPlotForm::title() const { return measurementReportContent(input_).title; }

QPageLayout TReportPlotForm::pageLayout() {
    return a4ReportLayout();
}

void TReportPlotForm::render(QPagedPaintDevice* device) {
    const MeasurementReportContent c = measurementReportContent(input_);
    // Loaded from the paths in the content. A missing or unreadable file gives a null image, which
    // `ReportPainter::image` skips.
    const QImage total(c.totalPicture);
    const QImage probe(c.probePicture);
    ReportPainter p(device);
    // When painting on the device could not start, nothing is drawn.
    if (!p.isActive()) return;
    Bands bands;
    bands.headerHeight = kHeaderHeight;
    bands.detailHeight = kDetailHeight;
    bands.footerHeight = kFooterHeight;
    bands.details = 1;
    // The lambdas capture `p` and `c` by reference, which is valid because `printBands` runs
    // before `render` returns.
    bands.header = [&](int) { header(p, c); };
    bands.detail = [&](int) {
        // 21.2 mm below the detail band's top. With the band starting at 119.3 mm, the pictures
        // start 140.5 mm down the page.
        p.image(2.1, 21.2, kPictureWidth, kPictureHeight, total);
        p.image(108.0, 21.2, kPictureWidth, kPictureHeight, probe);
    };
    // Placed relative to `footerTop`.
    bands.footer = [&] { p.logo(158.8, 4.2, 27.8, 15.3); };
    printBands(p, bands);
}

void TReportPlotForm::preview(const SaveLocations& saving) {
    ReportPreview dialog(owner_, title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); });
    // The suggested name has no suffix.
    dialog.setSaving(saving, measurementFileName(input_, {}));
    dialog.exec();
}

QString TReportPlotForm::print() {
    // Returns `printOnDefaultPrinter`'s failure text, empty on success.
    return printOnDefaultPrinter(title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); });
}

}  // namespace varnek::reports
