#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QTextDocument;

namespace varnek::docbuilder {

// Lays out one HTML document on A4 pages and writes it as a PDF "book": the first page is the
// title page without running header or footer; every other page carries the current chapter
// (the last <h2> begun on or before it) at the top and "Page n of m" at the bottom.
//
// The text "<!--TOC-->" in the HTML becomes a table of contents of all <h2> and <h3> headings
// with their page numbers. Inserting it moves the headings, so the layout is repeated until
// the page numbers stand still.
class PdfBookWriter {
public:
    struct Options {
        QString title;       // PDF title and left part of the footer
        QString author;      // maker named in the running footer
        QString styleSheet;  // default CSS applied before the document's own
        QUrl baseUrl;        // for images and other resources named relatively
    };

    struct Heading {
        int level = 0;  // 2 or 3
        QString text;
        int page = 0;   // 1-based
    };

    explicit PdfBookWriter(Options options);

    // Writes `html` to `pdfPath`; false with a reason in `error` when the file cannot be written.
    bool write(const QString& html, const QString& pdfPath, QString* error);

    int pageCount() const { return pageCount_; }
    const QList<Heading>& headings() const { return headings_; }

private:
    QString withContents(const QString& html, const QList<Heading>& headings) const;
    QList<Heading> collectHeadings(const QTextDocument& doc, qreal pageHeight) const;

    Options options_;
    int pageCount_ = 0;
    QList<Heading> headings_;
};

}  // namespace varnek::docbuilder
