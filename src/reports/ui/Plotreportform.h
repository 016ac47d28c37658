#pragma once

#include "base/SaveLocations.h"

#include "reports/ReportInputs.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace varnek::reports {

// The printed measurement report of the oscillogram window: the arrester's data, the values of one
// resistive measurement and its two waveform pictures ("Total.bmp", "Probe.bmp").
class TReportPlotForm {
public:
    TReportPlotForm(QWidget* owner, MeasurementReportInput input);

    // "Report of resistive leakage current display".
    QString title() const;
    static QPageLayout pageLayout();

    // One page: header with the values, the two pictures, footer with the logo.
    void render(QPagedPaintDevice* device);
    void preview(const SaveLocations& saving = SaveLocations());  // modal; the user prints or saves PDF, starting where `saving` says
    // Straight to the default printer; the reason when it could not print, else empty.
    QString print();

private:
    QWidget* owner_;
    MeasurementReportInput input_;
};

}  // namespace varnek::reports
