/*
 * Lays out the surge counter report: a header with the arrester's data and the per-class impulse
 * counts, then one numbered line per surge, then a footer with the logo. Each render builds a
 * fresh SurgeReportContent from the stored input and passes the band callbacks to printBands.
 * Unlike the leakage report, it has a fixed title and no HTML form, so its preview offers only
 * PDF.
 */
#include "reports/ui/Surgereportform.h"

#include "reports/SurgeReportContent.h"
#include "reports/ui/BandPrinter.h"
#include "reports/ui/ReportPainter.h"
#include "reports/SaveNames.h"
#include "reports/ui/ReportPreview.h"

#include <QPrinter>

namespace varnek::reports {

namespace {

using Style = ReportPainter::Style;

constexpr double kHeaderHeight = 72.8;
constexpr double kDetailHeight = 5.6;
constexpr double kFooterHeight = 23.3;
// One top per arrester row, indexed by row, so the arrester may have at most seven rows.
constexpr double kArresterRowTops[] = {18.5, 24.1, 29.6, 35.2, 40.7, 46.3, 51.9};
constexpr double kArresterValueLeft = 68.8;

void header(ReportPainter& p, const SurgeReportContent& c, int page) {
    // The title is centred in a 70.6 mm field, and a longer title grows to both sides of it.
    p.centredText(0.5, 1.6, 70.6, c.title, Style::Title);
    p.text(165.1, 2.1, QStringLiteral("Page:"), Style::Bold);
    p.text(177.0, 2.1, QString::number(page));
    p.text(0, 11.6, QStringLiteral("Station:"), Style::Bold);
    p.text(14.8, 11.6, c.arrester.station);
    p.text(50.8, 11.6, QStringLiteral("Position:"), Style::Bold);
    p.text(67.7, 11.6, c.arrester.pos);
    p.text(103.7, 11.6, QStringLiteral("Phase:"), Style::Bold);
    p.text(117.7, 11.6, c.arrester.phase);
    for (std::size_t i = 0; i < c.arrester.rows.size(); ++i) {
        p.text(0, kArresterRowTops[i], c.arrester.rows[i].label, Style::Bold);
        p.text(kArresterValueLeft, kArresterRowTops[i], c.arrester.rows[i].value);
    }
    // There are five amplitude classes on one line at the same top; counts are indexed into this
    // array, so there can be at most five.
    const struct {
        double labelLeft;
        const char* label;
        double countLeft;
    } classes[] = {
        {0, "Total number of impulses: 10-99 A:", 59.3}, {68.8, "100-999 A:", 86.8},
        {96.8, "1000-4999 A:", 118.5},                   {129.1, "5000-9999 A:", 150.8},
        {160.3, ">10000 A:", 177.5},
    };
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
        p.text(classes[i].labelLeft, 59.3, QString::fromLatin1(classes[i].label), Style::Bold);
        p.text(classes[i].countLeft, 59.3, c.counts[i]);
    }
    p.text(0, 67.7, c.heading, Style::Heading);
}

}  // namespace

TFormSurgeReport::TFormSurgeReport(QWidget* owner, SurgeReportInput input) : owner_(owner), input_(std::move(input)) {}

QString TFormSurgeReport::title() const { return QStringLiteral("Report of surge counter data"); }

QPageLayout TFormSurgeReport::pageLayout() {
    return a4ReportLayout();
}

void TFormSurgeReport::render(QPagedPaintDevice* device) {
    const SurgeReportContent c = surgeReportContent(input_);
    ReportPainter p(device);
    if (!p.isActive()) return;
    runningNumber_ = 0;  // every print run numbers the surges from 1
    Bands bands;
    bands.headerHeight = kHeaderHeight;
    bands.detailHeight = kDetailHeight;
    bands.footerHeight = kFooterHeight;
    // An empty list is not bound to the report: its one detail line shows the design text "None".
    bands.details = c.lines.empty() ? 1 : static_cast<int>(c.lines.size());
    bands.header = [&](int page) { header(p, c, page); };
    bands.detail = [&](int i) {
        // The "None" line leaves runningNumber_ at 0, so an empty report ends a run with no surges
        // counted.
        if (c.lines.empty()) {
            p.text(0, 0, QStringLiteral("None"));
            return;
        }
        ++runningNumber_;
        p.text(0, 0, QString::number(runningNumber_));
        p.text(29.1, 0, c.lines[i].date);
        p.text(72.0, 0, c.lines[i].amplitude);
    };
    bands.footer = [&] { p.logo(156.6, 4.5, 27.8, 16.9); };
    printBands(p, bands);
}

void TFormSurgeReport::preview(const SaveLocations& saving) {
    // No HTML source is passed, so the preview shows only the PDF save button.
    ReportPreview dialog(owner_, title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); });
    dialog.setSaving(saving, surgeFileName(input_, {}));
    dialog.exec();
}

QString TFormSurgeReport::print() {
    return printOnDefaultPrinter(title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); });
}

}  // namespace varnek::reports
