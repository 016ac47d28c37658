#include "reports/ui/Surgereportform.h"

#include <QPagedPaintDevice>
#include <QWidget>

namespace varnek::reports {

TFormSurgeReport::TFormSurgeReport(QWidget* owner, SurgeReportInput input) : owner_(owner), input_(std::move(input)) {}

QString TFormSurgeReport::title() const { return {}; }

QPageLayout TFormSurgeReport::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void TFormSurgeReport::render(QPagedPaintDevice*) {}
void TFormSurgeReport::preview() {}
void TFormSurgeReport::print() {}

}  // namespace varnek::reports
