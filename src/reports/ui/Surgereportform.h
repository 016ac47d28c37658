#pragma once

#include "base/SaveLocations.h"

#include "reports/ReportInputs.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace varnek::reports {

// The printed surge report: the arrester's data, the surges per amplitude class and one numbered
// line per surge.
class TFormSurgeReport {
public:
    TFormSurgeReport(QWidget* owner, SurgeReportInput input);

    // "Report of surge counter data".
    QString title() const;
    static QPageLayout pageLayout();

    // One print run; the surges are numbered from 1 on every run.
    void render(QPagedPaintDevice* device);
    void preview(const SaveLocations& saving = SaveLocations());  // modal; the user prints or saves PDF, starting where `saving` says
    // Straight to the default printer; the reason when it could not print, else empty.
    QString print();

    int runningNumber() const { return runningNumber_; }

private:
    QWidget* owner_;
    SurgeReportInput input_;
    int runningNumber_ = 0;
};

}  // namespace varnek::reports
