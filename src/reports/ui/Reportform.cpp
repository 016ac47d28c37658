#include "reports/ui/Reportform.h"

#include <QPagedPaintDevice>
#include <QWidget>

namespace varnek::reports {

TReportForm::TReportForm(QWidget* owner, LeakageReportInput input) : owner_(owner), input_(std::move(input)) {}

QString TReportForm::title() const { return {}; }

QPageLayout TReportForm::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void TReportForm::render(QPagedPaintDevice*) {}
void TReportForm::preview() {}
void TReportForm::print() {}
QByteArray TReportForm::html() const { return {}; }

}  // namespace varnek::reports
