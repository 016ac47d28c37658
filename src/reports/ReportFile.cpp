/*
 * Writes the saved leakage and surge reports as .html files and provides helpers shared by the
 * work files. These cover writing bytes with error reporting, creating a work directory and
 * formatting the write-failure message. Each saved-report writer appends the suffix, builds the
 * bytes, writes them through writeReportFile and returns the path only on success.
 */
#include "reports/ReportFile.h"

#include "reports/LeakageHtmlReport.h"
#include "reports/SurgeHtmlReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace varnek::reports {

QString withHtmlSuffix(const QString& chosenName) { return chosenName + QStringLiteral(".html"); }

bool writeReportFile(const QString& path, const QByteArray& bytes, Prompter& prompter) {
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        // A short write counts as failure, and so does an error left after close() flushes the
        // data.
        written = file.write(bytes) == bytes.size();
        file.close();
        written = written && file.error() == QFileDevice::NoError;
    }
    if (!written) {
        // The failure goes to both standard error and the prompter, the latter with the path and
        // QFile's reason.
        std::fputs(kCannotOpenOutputFile, stderr);
        prompter.warn(QString::fromLatin1(kCannotOpenOutputFile) + cannotWriteText(path, file.errorString()));
    }
    return written;
}

QString makeWorkDirectory(const QString& directory) {
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(directory.toStdString()), error);
    // The isDir check also rejects a path that already exists as a plain file, which then gets the
    // "Not a directory" reason.
    if (!error && QFileInfo(directory).isDir()) return {};
    const QString reason = error ? QString::fromLocal8Bit(error.message()) : QStringLiteral("Not a directory");
    return QStringLiteral("Cannot create the folder %1: %2").arg(QDir::toNativeSeparators(directory), reason);
}

QString cannotWriteText(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

std::optional<QString> writeSavedLeakageReport(const QString& chosenName, const LeakageReportInput& input,
                                               Prompter& prompter) {
    const QString path = withHtmlSuffix(chosenName);
    if (!writeReportFile(path, savedLeakageReport(input), prompter)) return std::nullopt;
    return path;
}

std::optional<QString> writeSavedSurgeReport(const QString& chosenName, const SurgeReportInput& input,
                                             Prompter& prompter) {
    const QString path = withHtmlSuffix(chosenName);
    if (!writeReportFile(path, surgeHtmlReport(input), prompter)) return std::nullopt;
    return path;
}

}  // namespace varnek::reports
