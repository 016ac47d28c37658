#pragma once

#include "base/SaveLocations.h"

#include "analysis/FleetHtmlReport.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace varnek::analysis {

// The printed fleet report on A4 landscape: what the HTML report holds (title, day, station,
// counts, the table with the status cells in their colours, what the statuses mean), the table's
// title row on every page and "Page N of M" at the foot.
class TFormFleetReport {
public:
    TFormFleetReport(QWidget* owner, FleetReportInput input);

    QString title() const { return fleetReportTitle(); }
    static QPageLayout pageLayout();

    // One print run.
    void render(QPagedPaintDevice* device) const;
    // Modal; the user prints it or saves it as PDF or HTML, starting where `saving` says on
    // fileName().
    void preview(const SaveLocations& saving = SaveLocations()) const;
    // "fleet-Millbrook-2025-06-30" (or "fleet-2025-06-30" for all stations), and the suffix.
    QString fileName(const QString& suffix) const;
    // Straight to the default printer; the reason when it could not print, else empty.
    QString print() const;
    // False, with the reason in `error`, when the file could not be written.
    bool savePdf(const QString& path, QString* error = nullptr) const;

private:
    QWidget* owner_;
    FleetReportInput input_;
};

}  // namespace varnek::analysis
