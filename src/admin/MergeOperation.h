#pragma once

#include "admin/ArchiveProgress.h"
#include "admin/ArchiveResult.h"
#include "db/MergeInserts.h"

#include <QString>

#include <cstdint>

namespace varnek {
class Prompter;
}

namespace varnek::admin {

// "Merge" of the Database menu: the measurements of an export archive added to the database
// directory, skipping those already present. A surge is present when a local surge has the same
// date, sensor and sequence number; a resistive or total reading when a local reading of its kind
// has the same date and sensor (the local one stays, even with other values). Readings of
// sensors not registered locally are added too. The local stations, sensors and last surges are
// not touched.
//
// After "Merge with existing database?" the whole archive is unpacked into a temporary directory
// inside the database directory and checked, its rows taken into table files of our own schema
// (ArchiveCheck). Those of the three measurement tables are renamed to IMPORT_lcdata.DB, IMPORT_surge2.DB and IMPORT_TotalLeakage.DB beside the local
// tables (an older IMPORT_ file left there is replaced) and the three inserts run in one
// transaction (MergeInserts): a failing insert leaves every table as it was. The IMPORT_ files
// and the unpacked files are removed however the merge ends. The connection the window holds may
// stay open.
class MergeOperation {
public:
    explicit MergeOperation(QString lcmdataDir) : lcmdataDir_(std::move(lcmdataDir)) {}

    // A file that is no archive of ours at a glance (ArchiveCheck::glance) is refused before the
    // question. A successful run ends with an information message saying what it added and how
    // many of the archive's readings and surges were present already.
    ArchiveResult run(const QString& archivePath, Prompter& prompter, const ArchiveProgress& progress = {}) const;

    // What the last successful run added.
    const db::MergeCounts& counts() const { return counts_; }
    // How many of the archive's readings and surges the last successful run found present.
    std::int64_t present() const { return present_; }

private:
    QString lcmdataDir_;
    mutable db::MergeCounts counts_;
    mutable std::int64_t present_ = 0;
};

}  // namespace varnek::admin
