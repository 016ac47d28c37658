#pragma once

#include "base/Prompter.h"
#include "reports/ReportInputs.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace varnek::reports {

// Told on standard error (and in a warning box) when a report file cannot be created.
inline constexpr char kCannotOpenOutputFile[] = "Cannot open output file.\n";

// The saved reports always get ".html" appended, even to a name that already ends in it.
QString withHtmlSuffix(const QString& chosenName);

// Creates (or empties) `path` and writes `bytes` unchanged. When the file cannot be created the
// user is told through `prompter` (with the path and the reason) and on standard error, and false
// is returned.
bool writeReportFile(const QString& path, const QByteArray& bytes, Prompter& prompter);

// Makes `directory` (and its parents) when missing. Empty when it exists afterwards, otherwise
// the text that tells the user which folder and why.
QString makeWorkDirectory(const QString& directory);

// "Cannot write <path>: <reason>", the one form in which every unwritable work file is told.
QString cannotWriteText(const QString& path, const QString& reason);

// The saved leakage report and the saved surge report under the name the user chose (".html" is
// appended). Return the written path, or nothing when the file could not be created.
std::optional<QString> writeSavedLeakageReport(const QString& chosenName, const LeakageReportInput& input,
                                               Prompter& prompter);
std::optional<QString> writeSavedSurgeReport(const QString& chosenName, const SurgeReportInput& input,
                                             Prompter& prompter);

}  // namespace varnek::reports
