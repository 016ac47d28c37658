#pragma once

#include "db/EngineProgress.h"

#include <QString>

#include <cstdint>

struct sqlite3;

namespace varnek::db {

// How many rows each merge statement added.
struct MergeCounts {
    std::int64_t surges = 0;
    std::int64_t resistive = 0;
    std::int64_t total = 0;
};

// The three inserts of a merge, on a connection of their own: the local LCData.DB, surge2.DB and
// TotalLeakage.DB and the IMPORT_ copies of the archive's tables beside them in the database
// directory (read-only). The connection the windows hold is left alone, and the engine's limit of
// attached files is far off.
//
// In one transaction, all or nothing:
//   surges:     SURGE2 rows of IMPORT_surge2.DB with no local surge of the same MyDate, Arrester and SeqNr
//   resistive:  LCDATA rows of IMPORT_lcdata.DB with no local reading of the same MyDate and Arrester
//   total:      TOTALLEAKAGE rows of IMPORT_TotalLeakage.DB likewise
// Each insert runs over the imported rows in slices of row numbers, which gives the progress bar
// something to show; the slices are parts of the one transaction.
// The archive entry names of the three merged tables, whose IMPORT_ files the merge reads.
struct MergeEntryNames {
    QString surge2;
    QString lcdata;
    QString totalLeakage;
};

class MergeInserts {
public:
    // Opens the connection. Throws db::DbError.
    MergeInserts(const QString& lcmdataDir, const MergeEntryNames& imported);
    ~MergeInserts();
    MergeInserts(const MergeInserts&) = delete;
    MergeInserts& operator=(const MergeInserts&) = delete;

    // The IMPORT_ file of an archived table's entry name: "IMPORT_lcdata.DB".
    static QString importFileName(const QString& entryName);

    // Runs the three inserts and commits. Throws db::DbError with the engine's text; nothing is
    // kept then.
    MergeCounts run(const ProgressSpan& progress);

private:
    struct RowRange {
        std::int64_t first = 0;
        std::int64_t last = -1;
        bool empty() const { return last < first; }
        std::int64_t span() const { return empty() ? 0 : last - first + 1; }
    };
    RowRange rowRange(const QString& source) const;
    std::int64_t insert(const QString& sql, const RowRange& rows, const ProgressSpan& progress);

    sqlite3* db_ = nullptr;
};

}  // namespace varnek::db
