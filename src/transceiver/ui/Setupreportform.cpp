/*
 * Draws the setup list onto any paged device and shows it in a print preview. PageWriter works in
 * millimetres from the top left of the printable area and turns them into device dots from the
 * device's vertical logical DPI. renderSetupReport works out how many row blocks fit between
 * header and footer, starts a new page each time that count is reached, and draws a header and
 * footer on every page before its blocks. TFormSetupReport keeps its own copy of the rows, because
 * the preview calls renderSetupReport again each time it repaints.
 */
#include "transceiver/ui/Setupreportform.h"

#include "transceiver/SetupReportFields.h"
#include "transceiver/SetupTexts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSvgRenderer>

#include <algorithm>

namespace varnek::setup {

namespace {

// Layout of a page, in millimetres from the top left of the printable area.
constexpr double kHeaderHeight = 14;
constexpr double kFooterHeight = 16;
constexpr double kBlockHeight = 33;
constexpr double kBlockGap = 3;
constexpr double kBlockPadding = 2.5;
constexpr double kLineHeight = 5.5;
constexpr double kRightColumnAt = 78;
constexpr double kTickBoxSize = 7;
constexpr int kLeftColumnFields = 5;

class PageWriter {
public:
    // The vertical DPI scales both axes, and width and height are in millimetres of the printable
    // area, so the page layout's margins are already left out.
    PageWriter(QPagedPaintDevice* device, QPainter& painter)
        : device_(device), painter_(painter), dotsPerMm_(device->logicalDpiY() / 25.4),
          widthMm_(device->width() / dotsPerMm_), heightMm_(device->height() / dotsPerMm_) {}

    double widthMm() const { return widthMm_; }
    double heightMm() const { return heightMm_; }
    QRectF rect(double x, double y, double w, double h) const {
        return {x * dotsPerMm_, y * dotsPerMm_, w * dotsPerMm_, h * dotsPerMm_};
    }
    double mm(double value) const { return value * dotsPerMm_; }

    void header(int page) {
        QFont title = baseFont(14);
        title.setBold(true);
        painter_.setFont(title);
        // Title and page number share the same 9 mm band: the title is centred and the number is
        // aligned right, and the rule under them is at 11 mm, inside kHeaderHeight.
        painter_.drawText(rect(0, 0, widthMm_, 9), Qt::AlignHCenter | Qt::AlignVCenter, kReportTitle);
        painter_.setFont(baseFont(9));
        painter_.drawText(rect(0, 0, widthMm_, 9), Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("Page: %1").arg(page));
        painter_.drawLine(QPointF(0, mm(11)), QPointF(mm(widthMm_), mm(11)));
    }

    void footer(QSvgRenderer& logo) {
        const double top = heightMm_ - kFooterHeight;
        painter_.drawLine(QPointF(0, mm(top + 2)), QPointF(mm(widthMm_), mm(top + 2)));
        // Without a valid logo, the footer is only its rule.
        if (!logo.isValid()) return;
        const QSizeF size = logo.defaultSize();
        const double h = kFooterHeight - 4;
        // The logo is 12 mm high (the footer minus 4 mm) and keeps its aspect ratio. A default
        // size with no height makes it three times as wide as high.
        const double w = size.height() > 0 ? h * size.width() / size.height() : h * 3;
        logo.render(&painter_, rect((widthMm_ - w) / 2, top + 4, w, h));
    }

    void block(double top, const db::ArresterRecord& row) {
        const QRectF frame = rect(0, top, widthMm_, kBlockHeight);
        painter_.drawRect(frame);
        const std::vector<SetupReportField> fields = setupReportFields(row);
        // The first kLeftColumnFields fields go in the left column and the rest in the right one.
        // The split expects setupReportFields to return at least that many fields.
        const std::vector<SetupReportField> left(fields.begin(), fields.begin() + kLeftColumnFields);
        const std::vector<SetupReportField> right(fields.begin() + kLeftColumnFields, fields.end());
        // The two tick boxes and their 6 mm gap sit against the right edge of the block. The right
        // column ends 3 mm before them.
        const double boxesAt = widthMm_ - kBlockPadding - 2 * kTickBoxSize - 8;
        column(left, kBlockPadding, kRightColumnAt - 2, top);
        column(right, kRightColumnAt, boxesAt - 3, top);
        tickBox(QStringLiteral("ERR"), boxesAt, top);
        tickBox(QStringLiteral("OK"), boxesAt + kTickBoxSize + 6, top);
    }

    void newPage() { device_->newPage(); }

private:
    QFont baseFont(int points) const {
        QFont font(QStringLiteral("Liberation Sans"), points);
        font.setStyleHint(QFont::SansSerif);
        return font;
    }

    // Captions in a column of their own, values after the widest caption.
    void column(const std::vector<SetupReportField>& fields, double x, double right, double top) {
        const QFont captionFont = baseFont(9);
        QFont valueFont = baseFont(9);
        valueFont.setBold(true);
        const QFontMetricsF captions(captionFont, device_);
        const QFontMetricsF values(valueFont, device_);
        double captionWidth = 0;
        // Caption widths are measured on the device in dots and turned back into millimetres. This
        // lets every value in the column start 2 mm after the widest caption.
        for (const SetupReportField& f : fields) captionWidth = std::max(captionWidth, captions.horizontalAdvance(f.caption));
        const double valueAt = x + captionWidth / dotsPerMm_ + 2;
        // The value width is kept to at least 1 mm, so a caption wider than the column still gives
        // a valid rect. Values are elided to that width in dots.
        const double valueWidth = std::max(1.0, right - valueAt);
        double y = top + kBlockPadding;
        for (const SetupReportField& f : fields) {
            painter_.setFont(captionFont);
            painter_.drawText(rect(x, y, valueAt - x, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter, f.caption);
            painter_.setFont(valueFont);
            painter_.drawText(rect(valueAt, y, valueWidth, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              values.elidedText(f.value, Qt::ElideRight, mm(valueWidth)));
            y += kLineHeight;
        }
    }

    void tickBox(const QString& caption, double x, double top) {
        painter_.setFont(baseFont(9));
        // The caption is 6 mm wider than its box and centred over it, so "ERR" and "OK" fit. The
        // box sits one line lower.
        painter_.drawText(rect(x - 3, top + kBlockPadding, kTickBoxSize + 6, kLineHeight), Qt::AlignCenter, caption);
        painter_.drawRect(rect(x, top + kBlockPadding + kLineHeight + 1, kTickBoxSize, kTickBoxSize));
    }

    QPagedPaintDevice* device_;
    QPainter& painter_;
    double dotsPerMm_;
    double widthMm_;
    double heightMm_;
};

}  // namespace

QPageLayout setupReportPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void renderSetupReport(QPagedPaintDevice* device, const std::vector<db::ArresterRecord>& rows) {
    QPainter painter(device);
    // A painter that could not begin on the device draws nothing.
    if (!painter.isActive()) return;
    // A width of 0 is Qt's cosmetic pen: lines stay one device pixel thin at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    PageWriter page(device, painter);
    QSvgRenderer logo(QStringLiteral(":/images/logo.svg"));

    const double bodyTop = kHeaderHeight;
    const double bodyBottom = page.heightMm() - kFooterHeight;
    // The +kBlockGap allows for the last block having no gap after it. With 277 mm printable A4
    // height the body runs from 14 to 261 mm, so (247 + 3) / 36 gives 6 blocks per page. At least
    // one block is placed even on a short page.
    const int perPage = std::max(1, static_cast<int>((bodyBottom - bodyTop + kBlockGap) / (kBlockHeight + kBlockGap)));

    int pageNumber = 1;
    page.header(pageNumber);
    page.footer(logo);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int slot = static_cast<int>(i % perPage);
        // A new page starts when the slot wraps to 0, but never before the first row. An empty
        // list gives one page with only a header and footer.
        if (i > 0 && slot == 0) {
            page.newPage();
            page.header(++pageNumber);
            page.footer(logo);
        }
        page.block(bodyTop + slot * (kBlockHeight + kBlockGap), rows[i]);
    }
}

TFormSetupReport::TFormSetupReport(std::vector<db::ArresterRecord> rows, QWidget* owner)
    : QPrintPreviewDialog(owner), rows_(std::move(rows)) {
    setObjectName(QStringLiteral("FormSetupReport"));
    setWindowTitle(kReportTitle);
    printer()->setPageLayout(setupReportPageLayout());
    printer()->setDocName(kReportTitle);
    // Fit-in-view is set only when the dialog's preview widget is found as a child.
    if (auto* view = findChild<QPrintPreviewWidget*>()) view->setZoomMode(QPrintPreviewWidget::FitInView);
    resize(800, 900);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { renderSetupReport(printer, rows_); });
}

}  // namespace varnek::setup
