/*
 * Lays out and paints the printed fleet report onto a paged device. TFormFleetReport hands that
 * device to render, which builds a FleetPages over it and calls draw. FleetPages does all of its
 * measuring in its constructor: the cell texts, the column widths, the title row's height and the
 * legend's height. pageCount uses those figures to predict the page total before anything is
 * painted, so every footer can say "Page N of M". Preview, print and PDF all pass the same render
 * callback, so the three outputs share one layout.
 */
#include "analysis/ui/Fleetreportform.h"

#include "analysis/FleetColumns.h"
#include "reports/ui/ReportPreview.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace varnek::analysis {

namespace {

QFont reportFont(double points, bool bold = false) {
    // The printed reports' face, small enough for all columns across a landscape page.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The table drawn cell by cell: a report of thousands of rows lays out in the time it takes to
// draw it, page after page, with the title row on each.
class FleetPages {
public:
    // The order of the steps matters. measureColumns needs header_, cells_ and pad_ first, and
    // legendHeight_ needs the final page width. topBlock_ must equal the distance drawTop advances
    // (title height × 1.6 plus three lines), or pageCount and draw disagree about page 1.
    FleetPages(QPainter& painter, const QRectF& page, const FleetReportInput& input)
        : p_(painter), page_(page), input_(input), body_(reportFont(7)), bold_(reportFont(7, true)),
          title_(reportFont(14, true)) {
        const QFontMetricsF body(body_, p_.device());
        // The padding follows the font: with an average character width of 5 device units, pad_ is
        // 3, and each row is the text height plus 6.
        pad_ = body.averageCharWidth() * 0.6;
        rowHeight_ = body.height() + 2 * pad_;
        lineHeight_ = body.lineSpacing();
        header_ = fleetHeader();
        // Every row's texts are made once here, so measuring the widths and drawing the rows read
        // the same strings.
        for (const FleetRow& r : input_.rows) cells_.push_back(fleetCells(r, input_.settings));
        measureColumns();
        legend_ = legendText();
        legendHeight_ = textHeight(legend_, body_, page_.width());
        topBlock_ = QFontMetricsF(title_, p_.device()).height() * 1.6 + 3 * lineHeight_;
        footer_ = 2 * lineHeight_;
    }

    // Walks the pages that pageCount predicted, drawing rows until they run out. The legend goes
    // on the last page and a footer goes on every page.
    void draw() {
        const int pages = pageCount();
        int row = 0;
        for (int page = 1; page <= pages; ++page) {
            // The painter already has page 1 open; each further page must be started on the device
            // before anything is drawn on it.
            if (page > 1) static_cast<QPagedPaintDevice*>(p_.device())->newPage();
            double y = page_.top();
            if (page == 1) y = drawTop(y);
            // Page 1 always gets the title row, so an empty fleet still prints its column titles.
            // A last page that holds only the legend gets no title row.
            if (row < rows() || page == 1) {
                y = drawTitles(y);
                const int fit = rowsFitting(y);
                for (int n = 0; n < fit && row < rows(); ++n, ++row) y = drawRow(row, y);
            }
            // The legend is drawn only once every row is down and this is the last page counted.
            // When pageCount added a page for the legend, the row loop ends one page earlier and
            // the legend waits for that extra page.
            if (row == rows() && page == pages) drawLegend(y + lineHeight_ * 0.5);
            p_.setFont(body_);
            p_.setPen(Qt::black);
            p_.drawText(QRectF(page_.left(), page_.bottom() - footer_, page_.width(), footer_),
                        Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Page %1 of %2").arg(page).arg(pages));
        }
    }

private:
    int rows() const { return static_cast<int>(cells_.size()); }
    double tableBottom() const { return page_.bottom() - footer_; }
    // Never less than one row, so a page with no room still advances. With 500 units left and rows
    // 12 high, 41 rows fit.
    int rowsFitting(double top) const { return std::max(1, static_cast<int>((tableBottom() - top) / rowHeight_)); }

    // Pages for the top block, the rows under a title row on each page and the legend at the end.
    int pageCount() const {
        // The first page starts below the top block and its title row. Each later page starts
        // below a title row only, and gets its own fit.
        int pages = 1;
        double y = page_.top() + topBlock_ + titleHeight_;
        int left = rows();
        int fit = rowsFitting(y);
        while (left > fit) {
            left -= fit;
            ++pages;
            y = page_.top() + titleHeight_;
            fit = rowsFitting(y);
        }
        y += left * rowHeight_;
        // The legend and its half-line gap must fit under the last rows. If they do not, one more
        // page is counted for the legend alone.
        if (y + lineHeight_ * 0.5 + legendHeight_ > tableBottom()) ++pages;
        return pages;
    }

    void measureColumns() {
        const QFontMetricsF body(body_, p_.device());
        const QFontMetricsF bold(bold_, p_.device());
        const int n = static_cast<int>(header_.size());
        widths_.assign(n, 0);
        // Each column is as wide as its widest value or its longest title word, plus the padding
        // on both sides.
        for (int c = 0; c < n; ++c) {
            // A title may wrap between its words; values never do.
            for (const QString& word : header_[c].split(QLatin1Char(' ')))
                widths_[c] = std::max(widths_[c], bold.horizontalAdvance(word));
            for (const QStringList& row : cells_) widths_[c] = std::max(widths_[c], body.horizontalAdvance(row[c]));
            widths_[c] += 2 * pad_;
        }
        // The page's width shared out: room to spare goes to every column alike; too little
        // narrows them all, and the longest values are cut with "…".
        const double total = std::accumulate(widths_.begin(), widths_.end(), 0.0);
        // Nineteen columns totalling 700 on an 800-wide page each gain about 5.26. At 1000 wide,
        // every column is scaled by 0.8 instead.
        if (total < page_.width()) {
            const double extra = (page_.width() - total) / n;
            for (double& w : widths_) w += extra;
        } else {
            for (double& w : widths_) w *= page_.width() / total;
        }
        // The title height is measured only after the widths are final, since narrowing a column
        // can wrap its title onto more lines.
        titleHeight_ = 0;
        for (int c = 0; c < n; ++c)
            titleHeight_ = std::max(titleHeight_, textHeight(header_[c], bold_, widths_[c] - 2 * pad_) + 2 * pad_);
    }

    // The very tall box leaves the height free, so the result is the wrapped height of the text at
    // that width.
    double textHeight(const QString& text, const QFont& font, double width) const {
        return QFontMetricsF(font, p_.device())
            .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text)
            .height();
    }

    // The thresholds in the text come from the same settings the rows were judged by, so the
    // legend matches the statuses shown.
    QString legendText() const {
        const FleetSettings& s = input_.settings;
        return QStringLiteral("replace: the last converted value is at or above the maximum recommended. watch: the "
                              "trend reaches the maximum within %1 years, the phase ratio is %2 or more, or the last "
                              "visit was more than %3 days ago. ok: a reading and none of these. no data: no reading "
                              "since the registration was last stored.")
            .arg(s.watchYears)
            .arg(s.phaseRatio)
            .arg(s.overdueDays);
    }

    double drawTop(double y) {
        p_.setPen(Qt::black);
        p_.setFont(title_);
        const double titleHeight = QFontMetricsF(title_, p_.device()).height();
        p_.drawText(QRectF(page_.left(), y, page_.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop,
                    fleetReportTitle());
        y += titleHeight * 1.6;
        p_.setFont(body_);
        // An empty station means the report covers every station.
        const QString station = input_.station.isEmpty() ? QStringLiteral("All stations") : input_.station;
        p_.drawText(QRectF(page_.left(), y, page_.width(), lineHeight_), Qt::AlignLeft | Qt::AlignTop,
                    QStringLiteral("As of: %1    Station: %2").arg(input_.asOf.toString(Qt::ISODate), station));
        y += lineHeight_;
        p_.drawText(QRectF(page_.left(), y, page_.width(), lineHeight_), Qt::AlignLeft | Qt::AlignTop,
                    fleetSummary(input_.rows, input_.asOf));
        // The extra line leaves a gap under the summary. The total advance from the top must match
        // topBlock_.
        return y + 2 * lineHeight_;
    }

    double drawTitles(double y) {
        p_.setFont(bold_);
        double x = page_.left();
        for (int c = 0; c < static_cast<int>(header_.size()); ++c) {
            const QRectF cell(x, y, widths_[c], titleHeight_);
            p_.fillRect(cell, QColor(0xe8, 0xe8, 0xe8));
            drawFrame(cell);
            p_.setPen(Qt::black);
            // Titles are set at the bottom of their cells, so one-line and wrapped titles sit on a
            // common base line.
            p_.drawText(cell.adjusted(pad_, pad_, -pad_, -pad_), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                        header_[c]);
            x += widths_[c];
        }
        return y + titleHeight_;
    }

    double drawRow(int row, double y) {
        p_.setFont(body_);
        const QFontMetricsF metrics(body_, p_.device());
        double x = page_.left();
        for (int c = 0; c < static_cast<int>(header_.size()); ++c) {
            const QRectF cell(x, y, widths_[c], rowHeight_);
            // Cell column c is taken as FleetColumn c, so the header and cell order must follow
            // that enumeration.
            const auto column = static_cast<FleetColumn>(c);
            if (column == FleetColumn::Status)
                p_.fillRect(cell, QColor(fleetStatusColour(input_.rows[static_cast<std::size_t>(row)].status)));
            drawFrame(cell);
            p_.setPen(Qt::black);
            const QRectF inner = cell.adjusted(pad_, 0, -pad_, 0);
            // A value wider than its shrunk column is cut with an ellipsis rather than wrapped,
            // keeping every row the same height.
            const QString text = metrics.elidedText(cells_[static_cast<std::size_t>(row)][c], Qt::ElideRight, inner.width());
            // Numbers are right-aligned so their digits line up. Text is left-aligned.
            p_.drawText(inner, (fleetColumnNumeric(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
            x += widths_[c];
        }
        return y + rowHeight_;
    }

    void drawLegend(double y) {
        // When the legend will not fit under the rows, it starts at the top of the page instead.
        // This is the extra page that pageCount counted for it.
        if (y + legendHeight_ > tableBottom()) y = page_.top();
        p_.setFont(body_);
        p_.setPen(Qt::black);
        p_.drawText(QRectF(page_.left(), y, page_.width(), legendHeight_), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    legend_);
    }

    void drawFrame(const QRectF& cell) {
        // A pen width of 0 draws a hairline of one device pixel, whatever the device's resolution.
        p_.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
        p_.drawRect(cell);
    }

    QPainter& p_;
    QRectF page_;
    const FleetReportInput& input_;
    QFont body_, bold_, title_;
    QStringList header_;
    std::vector<QStringList> cells_;
    std::vector<double> widths_;
    QString legend_;
    double pad_ = 0, rowHeight_ = 0, lineHeight_ = 0, titleHeight_ = 0, legendHeight_ = 0, topBlock_ = 0,
           footer_ = 0;
};

}  // namespace

TFormFleetReport::TFormFleetReport(QWidget* owner, FleetReportInput input) : owner_(owner), input_(std::move(input)) {}

QPageLayout TFormFleetReport::pageLayout() {
    // Nineteen columns need the width of a landscape page.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// An inactive painter, for a device that cannot be painted on, ends the run with nothing drawn.
void TFormFleetReport::render(QPagedPaintDevice* device) const {
    QPainter painter(device);
    if (!painter.isActive()) return;
    // The page rectangle is the device's own area in device units, so every measurement above is
    // in the same units as the drawing.
    FleetPages(painter, QRectF(0, 0, device->width(), device->height()), input_).draw();
}

void TFormFleetReport::preview(const SaveLocations& saving) const {
    // The callbacks capture this. exec is modal, so the report outlives every call made through
    // them.
    reports::ReportPreview dialog(
        owner_, title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); },
        [this] { return fleetReportFile(input_); });
    // An empty suffix gives the base name; the preview adds the suffix for each format it saves.
    dialog.setSaving(saving, fileName({}));
    dialog.exec();
}

QString TFormFleetReport::fileName(const QString& suffix) const {
    // The parts are joined by SaveLocations::fileName. Its header gives "fleet-2025-06-30" as the
    // result when the station is empty.
    return SaveLocations::fileName({QStringLiteral("fleet"), input_.station, input_.asOf.toString(Qt::ISODate)}, suffix);
}

// The returned text is empty on success and holds the reason otherwise.
QString TFormFleetReport::print() const {
    return reports::printOnDefaultPrinter(title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); });
}

bool TFormFleetReport::savePdf(const QString& path, QString* error) const {
    return reports::writeReportPdf(path, title(), pageLayout(), [this](QPagedPaintDevice* d) { render(d); }, error);
}

}  // namespace varnek::analysis
