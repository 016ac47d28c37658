#include "PdfBookWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace varnek::docbuilder {

namespace {

const QString kTocMarker = QStringLiteral("<!--TOC-->");

// Page geometry in millimetres. The running header and footer live in the top and bottom
// margins, outside the text body.
constexpr qreal kLeftMm = 22.0;
constexpr qreal kRightMm = 20.0;
constexpr qreal kTopMm = 22.0;
constexpr qreal kBottomMm = 24.0;
constexpr int kResolution = 600;  // dots per inch of the PDF's drawing space

qreal mm(qreal millimetres) { return millimetres / 25.4 * kResolution; }

QFont runningFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.0);
    return font;
}

}  // namespace

PdfBookWriter::PdfBookWriter(Options options) : options_(std::move(options)) {}

QString PdfBookWriter::withContents(const QString& html, const QList<Heading>& headings) const {
    if (!html.contains(kTocMarker)) return html;
    QString toc = QStringLiteral("<table class=\"toc\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">");
    for (const Heading& h : headings) {
        const QString cls = h.level == 2 ? QStringLiteral("toc2") : QStringLiteral("toc3");
        toc += QStringLiteral("<tr><td class=\"%1\">%2</td><td class=\"%1\" align=\"right\" width=\"12%\">%3</td></tr>")
                   .arg(cls, h.text.toHtmlEscaped(), QString::number(h.page));
    }
    toc += QStringLiteral("</table>");
    QString result = html;
    result.replace(kTocMarker, toc);
    return result;
}

QList<PdfBookWriter::Heading> PdfBookWriter::collectHeadings(const QTextDocument& doc, qreal pageHeight) const {
    QList<Heading> result;
    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level != 2 && level != 3) continue;
        // A heading inside a table cell (the contents table itself) is not a chapter.
        if (block.text().trimmed().isEmpty()) continue;
        // A page break before the heading lies inside its block, above the first line, so
        // the first line tells the page, not the block's top.
        qreal top = layout->blockBoundingRect(block).top();
        if (const QTextLayout* text = block.layout(); text && text->lineCount() > 0)
            top = text->position().y() + text->lineAt(0).y();
        result.append({level, block.text().trimmed(), static_cast<int>(std::floor(top / pageHeight)) + 1});
    }
    return result;
}

bool PdfBookWriter::write(const QString& html, const QString& pdfPath, QString* error) {
    QPdfWriter writer(pdfPath);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setTitle(options_.title);
    writer.setCreator(QStringLiteral("varnek-docbuilder"));

    const QSizeF paper = writer.pageLayout().fullRectPixels(kResolution).size();
    // Whole device units: the layout keeps positions in 1/64 units, and a page height it
    // cannot hold exactly would let page n + 1 start a hair above n x height, so a chapter
    // would seem to begin on the previous page and be drawn (clipped) there too.
    const QRectF body(std::round(mm(kLeftMm)), std::round(mm(kTopMm)),
                      std::floor(paper.width() - mm(kLeftMm) - mm(kRightMm)),
                      std::floor(paper.height() - mm(kTopMm) - mm(kBottomMm)));

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDocumentMargin(0);
    doc.setDefaultStyleSheet(options_.styleSheet);
    if (options_.baseUrl.isValid()) doc.setBaseUrl(options_.baseUrl);
    QFont base(QStringLiteral("Liberation Serif"));
    base.setStyleHint(QFont::Serif);
    base.setPointSizeF(10.5);
    doc.setDefaultFont(base);
    doc.setPageSize(body.size());

    // First without a contents table to learn the headings, then with it until the page
    // numbers it names are those the headings land on.
    doc.setHtml(withContents(html, {}));
    QList<Heading> headings = collectHeadings(doc, body.height());
    for (int round = 0; round < 5; ++round) {
        doc.setHtml(withContents(html, headings));
        const QList<Heading> placed = collectHeadings(doc, body.height());
        const bool stable = placed.size() == headings.size() &&
                            std::equal(placed.begin(), placed.end(), headings.begin(),
                                       [](const Heading& a, const Heading& b) { return a.page == b.page; });
        headings = placed;
        if (stable) break;
    }
    headings_ = headings;
    pageCount_ = doc.pageCount();

    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error) *error = QStringLiteral("cannot write %1").arg(pdfPath);
        return false;
    }
    const QFont running = runningFont();
    const QFontMetricsF metrics(running, &writer);
    const QColor grey(0x55, 0x5f, 0x6b);
    for (int page = 0; page < pageCount_; ++page) {
        if (page > 0) writer.newPage();
        painter.save();
        painter.translate(body.left(), body.top() - page * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        const QRectF pageRect(0, page * body.height(), body.width(), body.height());
        // The layout draws every block that touches the clip; a block starting exactly on the
        // next page would otherwise be drawn here too, invisible but found by text search.
        context.clip = pageRect.adjusted(0, 0, 0, -0.5);
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(pageRect);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        if (page == 0) continue;  // the title page stands alone
        QString chapter;
        for (const Heading& h : headings_)
            if (h.level == 2 && h.page <= page + 1) chapter = h.text;
        painter.setFont(running);
        painter.setPen(QPen(grey, mm(0.2)));
        const qreal headerBase = body.top() - mm(6);
        painter.drawText(QPointF(body.left(), headerBase), chapter);
        painter.drawText(QPointF(body.right() - metrics.horizontalAdvance(options_.title), headerBase), options_.title);
        painter.drawLine(QPointF(body.left(), headerBase + mm(1.5)), QPointF(body.right(), headerBase + mm(1.5)));
        const qreal footerTop = body.bottom() + mm(8);
        painter.drawLine(QPointF(body.left(), footerTop), QPointF(body.right(), footerTop));
        const QString number = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount_);
        painter.drawText(QPointF(body.left(), footerTop + mm(4.5)), options_.author);
        painter.drawText(QPointF(body.right() - metrics.horizontalAdvance(number), footerTop + mm(4.5)), number);
    }
    painter.end();
    return true;
}

}  // namespace varnek::docbuilder
