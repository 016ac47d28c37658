/*
 * Lays out the leakage table report for paper and writes the same data as an HTML page. Each
 * render, title and html call builds a fresh TableReportContent from the stored input. render
 * hands header, detail and footer callbacks to printBands, which decides the pages and calls
 * header with each page number. preview and print both pass render to the shared preview and
 * printing helpers. The line numbering in the printed form is kept in runningNumber_, while html
 * counts its rows separately.
 */
#include "reports/ui/Reportform.h"

#include "reports/TableReportContent.h"
#include "reports/Windows1252.h"
#include "reports/ui/BandPrinter.h"
#include "reports/ui/ReportPainter.h"
#include "reports/SaveNames.h"
#include "reports/ui/ReportPreview.h"

#include <QPrinter>
#include <QWidget>

namespace varnek::reports {

namespace {

using Style = ReportPainter::Style;

// Layout in millimetres within the bands.
constexpr double kHeaderHeight = 91.8;
constexpr double kDetailHeight = 6.3;
constexpr double kFooterHeight = 23.3;
// One top per arrester row, indexed by row, so the arrester may have at most seven rows.
constexpr double kArresterRowTops[] = {18.5, 24.1, 29.6, 35.2, 40.7, 46.3, 51.9};
// Tops of the three summary rows, drawn below the arrester rows.
constexpr double kSummaryTops[] = {59.3, 65.6, 72.0};
constexpr double kSummaryValueLeft = 131.2;

void header(ReportPainter& p, const TableReportContent& c, int page) {
    p.text(0, 1.6, c.title, Style::Title);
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
        // Unlike the surge report, the values' left edge comes from the content rather than from a
        // fixed constant.
        p.text(c.arresterValuesAtMm, kArresterRowTops[i], c.arrester.rows[i].value);
    }
    // Without the summary, the header area for the three rows is left blank and the band keeps its
    // full height.
    if (c.summary) {
        const QString labels[] = {
            QStringLiteral("Maximum recommended in standard conditions (µApeak):"),
            QStringLiteral("Highest measured value converted to standard conditions (µApeak):"),
            QStringLiteral("Highest measured value in percent of maximum recommended (%):"),
        };
        const QString values[] = {c.maxRecommended, c.highestConverted, c.highestPercent};
        for (int i = 0; i < 3; ++i) {
            p.text(0, kSummaryTops[i], labels[i], Style::Bold);
            p.text(kSummaryValueLeft, kSummaryTops[i], values[i]);
        }
    }
    p.text(0, 86.8, c.heading, Style::Heading);
}

// Every value placed in the HTML goes through here so that characters such as < and & cannot break
// the markup.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

TReportForm::TReportForm(QWidget* owner, LeakageReportInput input) : owner_(owner), input_(std::move(input)) {}

QString TReportForm::title() const { return tableReportContent(input_).title; }

QPageLayout TReportForm::pageLayout() {
    return a4ReportLayout();
}

void TReportForm::render(QPagedPaintDevice* device) {
    // The content is rebuilt on each run, so every repaint of the preview reflects the current
    // input_.
    const TableReportContent c = tableReportContent(input_);
    ReportPainter p(device);
    // When painting could not start, nothing is drawn and runningNumber_ keeps the value from the
    // previous run.
    if (!p.isActive()) return;
    runningNumber_ = 0;  // every print run numbers its lines from 1
    Bands bands;
    bands.headerHeight = kHeaderHeight;
    bands.detailHeight = kDetailHeight;
    bands.footerHeight = kFooterHeight;
    bands.details = static_cast<int>(c.lines.size());
    // The callbacks hold p and c by reference, which only works because printBands calls them
    // before this function returns.
    bands.header = [&](int page) { header(p, c, page); };
    bands.detail = [&](int i) {
        const TableReportLine& line = c.lines[i];
        // The number counts the detail bands actually drawn in this run, so a run of 12 lines ends
        // with runningNumber_ at 12.
        ++runningNumber_;
        p.text(0, 1.1, QString::number(runningNumber_));
        p.text(29.6, 1.1, line.date);
        p.text(72.5, 1.1, line.current);
        p.text(118.5, 1.1, line.converted);
    };
    bands.footer = [&] { p.logo(158.8, 4.2, 27.8, 15.3); };
    printBands(p, bands);
}

void TReportForm::preview(const SaveLocations& saving) {
    // Both callbacks capture this, which works because the dialog is modal and is destroyed before
    // preview returns.
    ReportPreview dialog(owner_, title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); },
                         [this] { return html(); });
    dialog.setSaving(saving, leakageFileName(input_, {}));
    dialog.exec();
}

QString TReportForm::print() {
    return printOnDefaultPrinter(title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); });
}

QByteArray TReportForm::html() const {
    const TableReportContent c = tableReportContent(input_);
    // The declared charset matches the encoding that toWindows1252 applies to the whole page at
    // the end.
    QString s = QStringLiteral("<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=windows-1252\">"
                               "<TITLE>%1</TITLE></HEAD><BODY>\r\n<H2>%1</H2>\r\n")
                    .arg(escaped(c.title));
    s += QStringLiteral("<P><B>Station:</B> %1 <B>Position:</B> %2 <B>Phase:</B> %3</P>\r\n<TABLE BORDER=0>\r\n")
             .arg(escaped(c.arrester.station), escaped(c.arrester.pos), escaped(c.arrester.phase));
    const auto row = [&s](const QString& label, const QString& value) {
        s += QStringLiteral("<TR><TD><B>%1</B></TD><TD>%2</TD></TR>\r\n").arg(escaped(label), escaped(value));
    };
    for (const LabelledValue& r : c.arrester.rows) row(r.label, r.value);
    if (c.summary) {
        row(QStringLiteral("Maximum recommended in standard conditions (µApeak):"), c.maxRecommended);
        row(QStringLiteral("Highest measured value converted to standard conditions (µApeak):"), c.highestConverted);
        row(QStringLiteral("Highest measured value in percent of maximum recommended (%):"), c.highestPercent);
    }
    s += QStringLiteral("</TABLE>\r\n<TABLE BORDER=1>\r\n<TR><TH>No.</TH><TH>Date and time</TH>");
    // Only the summary form has the converted column; without it the table has three columns.
    s += c.summary ? QStringLiteral("<TH>Resistive current (µApeak)</TH><TH>Conv. to std. cond.(µApeak)</TH></TR>\r\n")
                   : QStringLiteral("<TH>Total leakage current (mApeak)</TH></TR>\r\n");
    int number = 0;
    for (const TableReportLine& line : c.lines) {
        // Rows are numbered from 1 by a local counter, so html stays const and leaves
        // runningNumber_ untouched.
        s += QStringLiteral("<TR><TD>%1</TD><TD>%2</TD><TD align=right>%3</TD>")
                 .arg(++number)
                 .arg(escaped(line.date), escaped(line.current));
        if (c.summary) s += QStringLiteral("<TD align=right>%1</TD>").arg(escaped(line.converted));
        s += QStringLiteral("</TR>\r\n");
    }
    s += QStringLiteral("</TABLE>\r\n</BODY></HTML>\r\n");
    return toWindows1252(s);
}

}  // namespace varnek::reports
