#include "reports/ui/ReportCommands.h"

namespace varnek::reports {

std::optional<QString> saveLeakageReport(QWidget*, const LeakageReportInput&, Prompter&) { return std::nullopt; }
std::optional<MailReportFiles> mailLeakageReport(const LeakageReportInput&, const QString&, Prompter&) {
    return std::nullopt;
}
void previewTableReport(QWidget*, const LeakageReportInput&) {}
void printTableReport(QWidget*, const LeakageReportInput&) {}
bool saveMeasurementPictures(QWidget*, QWidget*, const QString&) { return false; }
void previewMeasurementReport(const MeasurementReportInput&) {}
void printMeasurementReport(const MeasurementReportInput&) {}
std::optional<QString> saveSurgeReport(QWidget*, const SurgeReportInput&, Prompter&) { return std::nullopt; }
void previewSurgeReport(QWidget*, const SurgeReportInput&) {}
void printSurgeReport(QWidget*, const SurgeReportInput&) {}

}  // namespace varnek::reports
