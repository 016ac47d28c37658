/*
 * Puts a report's render function to work in three ways: a direct print to the default printer, a
 * PDF file, and a preview dialog whose toolbar also offers PDF and, when an HTML source is given,
 * HTML export. Every output calls the render function again on a fresh device with the same page
 * layout. The title, layout, render and HTML functions are stored once in the dialog and reused by
 * each repaint and each save. Failures come back as text or as false with a reason, and the dialog
 * shows them in a message box.
 */
#include "reports/ui/ReportPreview.h"

#include "widgets/MessageBoxPrompter.h"
#include "widgets/SaveDialog.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace varnek::reports {

QString printOnDefaultPrinter(const QString& docName, const QPageLayout& layout, const ReportRender& render) {
    // This is checked before a QPrinter is built, so a machine with no printers at all gets its
    // own message rather than the invalid-printer one.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return QStringLiteral("The report was not printed: no printer is installed.");
    QPrinter printer(QPrinter::HighResolution);
    if (!printer.isValid())
        return QStringLiteral("The report was not printed: the default printer \"%1\" cannot be used.")
            .arg(printer.printerName());
    printer.setPageLayout(layout);
    printer.setDocName(docName);
    printer.setCopyCount(1);
    // The print job runs synchronously inside render, so the printer state read just below already
    // reflects the finished job.
    render(&printer);
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return QStringLiteral("The report was not printed: the printer \"%1\" refused it.").arg(printer.printerName());
    return {};
}

ReportPreview::ReportPreview(QWidget* owner, const QString& title, const QPageLayout& layout, Render render, Html html)
    : QPrintPreviewDialog(owner), title_(title), layout_(layout), render_(std::move(render)), html_(std::move(html)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title);
    // The dialog's own printer gets the report's layout so the preview pages have the same size
    // and margins as the PDF and the direct print.
    printer()->setPageLayout(layout);
    printer()->setDocName(title);
    printer()->setCopyCount(1);
    // The preview widget and toolbar are not exposed by QPrintPreviewDialog, so they are found
    // among the dialog's children and are simply skipped if absent.
    if (auto* view = findChild<QPrintPreviewWidget*>()) view->setZoomMode(QPrintPreviewWidget::FitInView);
    resize(800, 950);
    // This slot runs on every repaint of the preview and on the dialog's own print, each time a
    // complete new print run.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { render_(p); });

    if (auto* toolbar = findChild<QToolBar*>()) {
        toolbar->addSeparator();
        QAction* pdf = toolbar->addAction(tr("Save as PDF"));
        pdf->setObjectName(QStringLiteral("actionSavePdf"));
        connect(pdf, &QAction::triggered, this, &ReportPreview::askPdf);
        // A report without an HTML source gets only the PDF button.
        if (html_) {
            QAction* page = toolbar->addAction(tr("Save as HTML"));
            page->setObjectName(QStringLiteral("actionSaveHtml"));
            connect(page, &QAction::triggered, this, &ReportPreview::askHtml);
        }
    }
}

void ReportPreview::showEvent(QShowEvent* event) {
    QPrintPreviewDialog::showEvent(event);
    // The toolbar grows with the page count (the page field gets wider); the window widens with
    // it so that no button of its end goes behind the overflow arrow.
    if (auto* toolbar = findChild<QToolBar*>()) {
        // The toolbar's preferred width plus everything in the window beside it; for example, a
        // window 800 wide with a 760 wide toolbar whose hint is 820 needs 860.
        const int needed = toolbar->sizeHint().width() + (width() - toolbar->width());
        if (needed > width()) resize(needed, height());
    }
}

bool writeReportPdf(const QString& path, const QString& title, const QPageLayout& layout, const ReportRender& render,
                    QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = file.errorString();
        return false;
    }
    {
        // The writer lives in this inner scope so that it is destroyed while the file is still
        // open, before close() below.
        QPdfWriter writer(&file);
        writer.setPageLayout(layout);
        writer.setTitle(title);
        writer.setResolution(600);
        render(&writer);
    }
    file.close();
    // Write errors may only surface when the buffered data is flushed on close, so the file's
    // error state is checked after closing.
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool ReportPreview::savePdf(const QString& path, QString* error) {
    return writeReportPdf(path, title_, layout_, render_, error);
}

bool ReportPreview::saveHtml(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = file.errorString();
        return false;
    }
    // Without an HTML source an empty file is written.
    const QByteArray bytes = html_ ? html_() : QByteArray();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

QString ReportPreview::withSuffix(const QString& path, const QString& suffix) {
    // Only a path with no suffix gets one: "leakage" becomes "leakage.pdf", while "leakage.txt" is
    // kept as it is.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix : path;
}

void ReportPreview::setSaving(const SaveLocations& locations, const QString& name) {
    locations_ = locations;
    name_ = name;
}

void ReportPreview::askPdf() {
    // With no name set by setSaving, the dialog suggests no file name.
    const QString name = name_.isEmpty() ? QString() : name_ + QStringLiteral(".pdf");
    QString path = askSaveFileName(this, tr("Save as PDF"), tr("PDF files (*.pdf)"), locations_, SaveLocations::kPdf, name);
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty()) return;
    path = withSuffix(path, QStringLiteral("pdf"));
    QString error;
    if (!savePdf(path, &error)) warn(QStringLiteral("The report could not be saved as %1: %2").arg(path, error));
}

void ReportPreview::askHtml() {
    const QString name = name_.isEmpty() ? QString() : name_ + QStringLiteral(".html");
    QString path =
        askSaveFileName(this, tr("Save as HTML"), tr("HTML files (*.html *.htm)"), locations_, SaveLocations::kHtml, name);
    if (path.isEmpty()) return;
    path = withSuffix(path, QStringLiteral("html"));
    QString error;
    if (!saveHtml(path, &error)) warn(QStringLiteral("The report could not be saved as %1: %2").arg(path, error));
}

void ReportPreview::warn(const QString& text) { MessageBoxPrompter(this).warn(text); }

}  // namespace varnek::reports
