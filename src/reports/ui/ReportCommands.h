#pragma once

#include "base/Prompter.h"
#include "base/SaveLocations.h"
#include "reports/LeakageHtmlReport.h"
#include "reports/ReportInputs.h"

#include <QString>

#include <optional>

class QWidget;

namespace varnek::reports {

// The report commands of the analysis windows. A window gathers its rows into the input structs
// and calls one of these; every rule (texts, numbers, file names, failures) lives behind them.
// A report file that cannot be created is reported as "Cannot open output file." on standard
// error and in a warning box through `prompter`, with its path and the reason; a picture or a
// folder that cannot be written is told the same way in the box.

// "Save Report": asks for a file name ("Save Report", filter "*.html", starting in the folder
// last used for HTML files on a name made from the arrester and its newest measurement),
// appends ".html" and writes the saved leakage report of the selected mode. Returns the written
// path, or nothing when the user cancelled or the file could not be created.
std::optional<QString> saveLeakageReport(QWidget* owner, const LeakageReportInput& input, Prompter& prompter,
                                         const SaveLocations& saving = SaveLocations());

// "Mail Report" (resistive mode, at least one row): writes the two waveform pictures and
// "report.htm" into `directory` (the program's work directory, made when missing) and returns
// their paths and the four harmonic texts; the window then opens the mail window with the two
// picture names. Nothing when the folder, a picture or "report.htm" could not be written.
// Throws PPeriodException for an arrester frequency other than 50 or 60, after the pictures.
std::optional<MailReportFiles> mailLeakageReport(const LeakageReportInput& input, const QString& directory,
                                                 Prompter& prompter);

// "Preview" / "Print" of the leakage current window: the table report of the selected mode.
// Every print goes straight to the default printer; when it cannot (no printer installed, the
// printer refused the job) a warning says so, through `prompter` or else a message box on `owner`.
void previewTableReport(QWidget* owner, const LeakageReportInput& input, const SaveLocations& saving = SaveLocations());
void printTableReport(QWidget* owner, const LeakageReportInput& input, Prompter* prompter = nullptr);

// The oscillogram window's pictures of its two panels: "Total.bmp" from `totalPanel` and
// "Probe.bmp" from `probePanel`, written into `directory` (made when missing). Empty when both
// were written, otherwise the text for the user naming the folder or file and the reason.
QString saveMeasurementPictures(QWidget* totalPanel, QWidget* probePanel, const QString& directory);

// "Preview" / "Print" of the oscillogram window: the measurement report. Call
// saveMeasurementPictures first; the report reads both pictures from input.pictureDir.
void previewMeasurementReport(const MeasurementReportInput& input, const SaveLocations& saving = SaveLocations());
void printMeasurementReport(const MeasurementReportInput& input, Prompter* prompter = nullptr);

// The surge window's "&Save": asks for a file name (filter "HTML Files (*.html)", starting as
// "Save Report" does), appends ".html" and writes the surge report. Returns the written path, or
// nothing (cancelled, or not created).
std::optional<QString> saveSurgeReport(QWidget* owner, const SurgeReportInput& input, Prompter& prompter,
                                       const SaveLocations& saving = SaveLocations());

// The surge window's "&Preview" / "P&rint": the printed surge report.
void previewSurgeReport(QWidget* owner, const SurgeReportInput& input, const SaveLocations& saving = SaveLocations());
void printSurgeReport(QWidget* owner, const SurgeReportInput& input, Prompter* prompter = nullptr);

}  // namespace varnek::reports
