#include "reports/ui/ReportPreview.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace varnek::reports {

ReportPreview::ReportPreview(QWidget* owner, const QString& title, const QPageLayout& layout, Render render, Html html)
    : QPrintPreviewDialog(owner), title_(title), layout_(layout), render_(std::move(render)), html_(std::move(html)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title);
    printer()->setPageLayout(layout);
    printer()->setDocName(title);
    printer()->setCopyCount(1);
    if (auto* view = findChild<QPrintPreviewWidget*>()) view->setZoomMode(QPrintPreviewWidget::FitInView);
    resize(800, 950);
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { render_(p); });

    if (auto* toolbar = findChild<QToolBar*>()) {
        toolbar->addSeparator();
        QAction* pdf = toolbar->addAction(tr("Save as PDF"));
        pdf->setObjectName(QStringLiteral("actionSavePdf"));
        connect(pdf, &QAction::triggered, this, &ReportPreview::askPdf);
        if (html_) {
            QAction* page = toolbar->addAction(tr("Save as HTML"));
            page->setObjectName(QStringLiteral("actionSaveHtml"));
            connect(page, &QAction::triggered, this, &ReportPreview::askHtml);
        }
    }
}

bool ReportPreview::savePdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageLayout(layout_);
    writer.setTitle(title_);
    writer.setResolution(600);
    render_(&writer);
    return QFile::exists(path);
}

bool ReportPreview::saveHtml(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = html_ ? html_() : QByteArray();
    return file.write(bytes) == bytes.size();
}

void ReportPreview::askPdf() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save as PDF"), QString(), tr("PDF files (*.pdf)"));
    if (!path.isEmpty()) savePdf(path);
}

void ReportPreview::askHtml() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save as HTML"), QString(), tr("HTML files (*.html *.htm)"));
    if (!path.isEmpty()) saveHtml(path);
}

}  // namespace varnek::reports
