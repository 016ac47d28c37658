#pragma once

#include "base/SaveLocations.h"

#include <QByteArray>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace varnek::reports {

using ReportRender = std::function<void(QPagedPaintDevice*)>;

// Prints one copy of a report straight on the default printer. Returns the warning to show when
// it could not (no printer, or the printer refused the job), empty when it printed.
QString printOnDefaultPrinter(const QString& docName, const QPageLayout& layout, const ReportRender& render);

// Writes a report as a PDF file, one print run of `render`; false, with the reason in `error`,
// when the file could not be written.
bool writeReportPdf(const QString& path, const QString& title, const QPageLayout& layout, const ReportRender& render,
                    QString* error = nullptr);

// The print preview of a report, zoomed to fit the page, from which the user prints it or saves
// it as PDF and, where the report offers it, as HTML. Every print and every repaint of the preview
// is a new print run of `render`.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    using Render = ReportRender;
    using Html = std::function<QByteArray()>;

    ReportPreview(QWidget* owner, const QString& title, const QPageLayout& layout, Render render, Html html = {});

    // Writes the report as a PDF file; false, with the reason in `error`, when it could not.
    bool savePdf(const QString& path, QString* error = nullptr);
    bool saveHtml(const QString& path, QString* error = nullptr);

    // A name chosen in the save dialog, with `suffix` added when it has none.
    static QString withSuffix(const QString& path, const QString& suffix);

    // Where the save buttons' dialogs start, and the name they suggest, without its suffix
    // ("leakage-Millbrook-T2-T-2025-06-30"). Without it they start in the documents folder with no
    // name.
    void setSaving(const SaveLocations& locations, const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void askPdf();
    void askHtml();
    void warn(const QString& text);

    QString title_;
    QPageLayout layout_;
    Render render_;
    Html html_;
    SaveLocations locations_;
    QString name_;
};

}  // namespace varnek::reports
