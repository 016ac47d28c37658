#include "reports/ui/Plotreportform.h"

#include <QPagedPaintDevice>
#include <QWidget>

namespace varnek::reports {

TReportPlotForm::TReportPlotForm(QWidget* owner, MeasurementReportInput input) : owner_(owner), input_(std::move(input)) {}

QString TReportPlotForm::title() const { return {}; }

QPageLayout TReportPlotForm::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void TReportPlotForm::render(QPagedPaintDevice*) {}
void TReportPlotForm::preview() {}
void TReportPlotForm::print() {}

}  // namespace varnek::reports
