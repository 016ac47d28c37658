#pragma once

#include "admin/SensorRecordRules.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace varnek::admin {

// The local files an import replaces, moved aside to dated backup names in their own directory,
// and put back when the import cannot finish.
class ImportBackups {
public:
    ImportBackups(QString dir, Clock clock) : dir_(std::move(dir)), clock_(std::move(clock)) {}

    // "arrester.DB" at 31 January 2024 14:25:01 -> "arrester.DB_240131_142501.BAK".
    static QString backupName(const QString& fileName, const QDateTime& at);

    // Moves `fileName` to its backup name, the time read afresh. A journal the engine left beside
    // the file goes with it under the backup's name, so neither is ever paired with the wrong
    // file. A missing file is passed over. False when a move failed (the backup name exists, the
    // directory is read-only); what this call moved is back in place then.
    bool moveAside(const QString& fileName);

    // Puts every moved file back, the last first, removing whatever took its place. Returns the
    // names that could not be put back.
    QStringList restore();

    // Why the last moveAside failed: the path and the system's reason.
    const QString& lastError() const { return lastError_; }

    // Full paths of the backups made.
    QStringList made() const;

private:
    struct Move {
        QString from;
        QString to;
    };
    bool move(const QString& from, const QString& to);

    QString dir_;
    Clock clock_;
    std::vector<Move> moves_;
    QString lastError_;
};

}  // namespace varnek::admin
