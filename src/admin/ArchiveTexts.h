#pragma once

#include <QString>

namespace varnek::admin::texts {

// Questions and messages of the Database menu.
inline const QString kOverwriteQuestion = QStringLiteral("Overwrite existing database?");
inline const QString kMergeQuestion = QStringLiteral("Merge with existing database?");

inline QString exportOpenFailed(const QString& path) { return QStringLiteral("Export:\nUnable to open table") + path; }
inline QString exportCursorFailed(const QString& path) { return QStringLiteral("Export:\nUnable to get cursor\n") + path; }
inline QString exportCopyFailed(const QString& path, const QString& engineText) {
    return QStringLiteral("Export:\nUnable to copy\n") + path + QStringLiteral("  ") + engineText;
}
inline const QString kExportAddFailed = QStringLiteral("Error in Add; Fatal DLL Exception in Main");
inline QString filesAdded(int count) { return QString::number(count) + QStringLiteral(" files added to Zip file for export"); }
// The archive would replace one of the database's own files.
inline QString exportOverTable(const QString& path) {
    return QStringLiteral("Export:\nThe archive cannot replace a table of the database\n") + path;
}
inline QString exportNoScratch(const QString& detail) {
    return QStringLiteral("Export:\nUnable to create a temporary directory\n") + detail;
}

inline const QString kMergeErroneous = QStringLiteral("Merge: Imported database erraneous, unable to merge");
inline const QString kMergeFileError = QStringLiteral("Merge: Filemanagement error, unable to merge");
// Import keeps merge's wording, for the same situations.
inline const QString kImportErroneous = QStringLiteral("Import: Imported database erraneous, unable to import");
inline const QString kImportFileError = QStringLiteral("Import: Filemanagement error, unable to import");

// Adopting an earlier installation's folder says what import says, in its own name.
inline const QString kAdoptErroneous = QStringLiteral("Adopt: Earlier installation erroneous, unable to adopt");
inline const QString kAdoptFileError = QStringLiteral("Adopt: File management error, unable to adopt");

// A message with the reason on its own line below it.
inline QString withReason(const QString& message, const QString& reason) {
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

}  // namespace varnek::admin::texts
