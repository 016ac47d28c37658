#include "reports/ReportFile.h"

#include "reports/LeakageHtmlReport.h"
#include "reports/SurgeHtmlReport.h"

#include <QFile>

#include <cstdio>

namespace varnek::reports {

QString withHtmlSuffix(const QString& chosenName) { return chosenName + QStringLiteral(".html"); }

bool writeReportFile(const QString& path, const QByteArray& bytes, Prompter& prompter) {
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        written = file.write(bytes) == bytes.size();
        file.close();
        written = written && file.error() == QFileDevice::NoError;
    }
    if (!written) {
        std::fputs(kCannotOpenOutputFile, stderr);
        prompter.warn(QString::fromLatin1(kCannotOpenOutputFile).trimmed());
    }
    return written;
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
