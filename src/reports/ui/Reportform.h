#pragma once

#include "base/SaveLocations.h"

#include "reports/ReportInputs.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace varnek::reports {

// The printed table report of the leakage current window: the arrester's data, in resistive mode
// the three summary rows, and one numbered line per measurement of the shown history.
class TReportForm {
public:
    TReportForm(QWidget* owner, LeakageReportInput input);

    // "Report of resistive leakage current data" or "Report of total leakage current data";
    // also the print job's name.
    QString title() const;
    static QPageLayout pageLayout();

    // One print run onto a printer, a PDF writer or the preview, whose page layout is pageLayout().
    // The running number of the lines starts from 0 on every run.
    void render(QPagedPaintDevice* device);

    // Modal preview, from which the user prints or saves PDF or HTML; the save dialogs start where
    // `saving` says, on a name made from the report's arrester and newest measurement.
    void preview(const SaveLocations& saving = SaveLocations());
    // Straight to the default printer; the reason when it could not print, else empty.
    QString print();

    // The report as one HTML page (the preview's "Save as HTML"), Windows-1252 bytes.
    QByteArray html() const;

    // Lines printed by the last run.
    int runningNumber() const { return runningNumber_; }

private:
    QWidget* owner_;
    LeakageReportInput input_;
    int runningNumber_ = 0;
};

}  // namespace varnek::reports
