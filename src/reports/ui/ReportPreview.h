#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPrintPreviewDialog>

#include <functional>

class QPagedPaintDevice;

namespace varnek::reports {

// The print preview of a report, zoomed to fit the page, from which the user prints it or saves
// it as PDF and, where the report offers it, as HTML. Every print and every repaint of the preview
// is a new print run of `render`.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    using Render = std::function<void(QPagedPaintDevice*)>;
    using Html = std::function<QByteArray()>;

    ReportPreview(QWidget* owner, const QString& title, const QPageLayout& layout, Render render, Html html = {});

    // Writes the report as a PDF file; false when the file could not be written.
    bool savePdf(const QString& path);
    bool saveHtml(const QString& path);

private:
    void askPdf();
    void askHtml();

    QString title_;
    QPageLayout layout_;
    Render render_;
    Html html_;
};

}  // namespace varnek::reports
