#pragma once

#include <QString>

#include <cstdint>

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
// "1 surge", "2 surges".
inline QString counted(std::int64_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}
// What a successful import took, told as export tells what it wrote.
inline QString imported(std::int64_t sensors, std::int64_t resistive, std::int64_t total, std::int64_t surges) {
    return QStringLiteral("%1, %2, %3 and %4 imported from Zip file")
        .arg(counted(sensors, "sensor", "sensors"), counted(resistive, "resistive reading", "resistive readings"),
             counted(total, "total leakage reading", "total leakage readings"), counted(surges, "surge", "surges"));
}
// What a successful merge added, and how many of the archive's readings and surges it skipped.
inline QString merged(std::int64_t resistive, std::int64_t total, std::int64_t surges, std::int64_t present) {
    return QStringLiteral("%1, %2 and %3 added from Zip file by merge; %4 already present")
        .arg(counted(resistive, "resistive reading", "resistive readings"),
             counted(total, "total leakage reading", "total leakage readings"), counted(surges, "surge", "surges"),
             QStringLiteral("%1 %2").arg(present).arg(QLatin1String(present == 1 ? "was" : "were")));
}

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
