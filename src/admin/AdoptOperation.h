#pragma once

#include "admin/ArchiveProgress.h"
#include "admin/ArchiveResult.h"
#include "admin/SensorRecordRules.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace varnek {
class Prompter;
}

namespace varnek::admin {

// What an adopt took over and what it left behind.
struct AdoptReport {
    std::int64_t sensors = 0;
    std::int64_t resistive = 0;
    std::int64_t total = 0;
    std::int64_t surges = 0;
    std::int64_t lastSurges = 0;
    // Readings and surges taken over whose sensor is not among the sensors taken over: kept, as a
    // merge keeps them, and shown once a sensor of that number is registered.
    std::int64_t unregistered = 0;
    // One line per record not taken: "LCData.DB record 7: Measurements 396 bytes: not 400 bytes
    // of waveform".
    QStringList notTaken;

    // The lines the user is shown at the end: the counts, then the records not taken.
    QStringList lines() const;
};

// "Adopt earlier installation" of the Database menu (and varnek-cli adopt): the database
// directory's stations, sensors and measurements replaced by those of an earlier installation's
// lcmdata folder of Paradox tables, as an import replaces them from an archive: after "Overwrite
// existing database?", the five tables (arrester.DB, LCData.DB with its blob file, TotalLeakage.DB,
// surge2.DB, surge2last.DB; found without regard to letter case) are checked field by field, and
// only when all fit are their records taken, each checked as an archive's are, into new table
// files; then the local tables move to dated backups and the new ones into place, all or nothing
// (ImportOperation::replace). Unlike an import, a record that cannot be taken (a waveform of the
// wrong size, a second reading of one sensor at one time) is left out and reported, and the rest
// is taken. The temporary tables of the receive session are not taken over.
class AdoptOperation {
public:
    AdoptOperation(QString lcmdataDir, Clock clock) : lcmdataDir_(std::move(lcmdataDir)), clock_(std::move(clock)) {}

    // On success the report's lines are shown as an information message.
    ArchiveResult run(const QString& legacyDir, Prompter& prompter, const ArchiveProgress& progress = {},
                      const std::function<void()>& releaseDatabase = {}) const;

    // What the last successful run took over.
    const AdoptReport& report() const { return report_; }

    // Called after each local table file has been moved to its backup name (see ImportOperation).
    std::function<void(const QString& fileName)> afterMoveAside;

private:
    QString lcmdataDir_;
    Clock clock_;
    mutable AdoptReport report_;
};

}  // namespace varnek::admin
