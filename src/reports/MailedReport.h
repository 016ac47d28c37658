#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace varnek::reports {

// A mailed leakage report as "Mail Report" leaves it on disk: the page, its two charts and the
// reading they show. Built once, where the files are written; the mail window attaches exactly
// these files and names this reading.
struct MailedReport {
    QString reportFile;      // .../report.htm
    QString currentPicture;  // the current channel's chart ("harm1_..."), a full path
    QString probePicture;    // the probe channel's chart ("harm3_..."), a full path
    qint64 arrester = 0;     // the reading: its sensor and when it was taken
    QDateTime measuredAt;

    bool hasReading() const { return measuredAt.isValid(); }
    // What each message attaches, in order.
    QStringList files() const { return {reportFile, currentPicture, probePicture}; }
};

}  // namespace varnek::reports
