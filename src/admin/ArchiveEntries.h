#pragma once

#include "db/MergeInserts.h"
#include "db/Schema.h"

#include <QString>

#include <array>
#include <optional>

namespace varnek::admin {

// The export archive: a standard zip holding eight files at its top level, under their bare names,
// in this order:
//
//   lcdata.DB        table LCDATA: resistive readings with their waveform blobs
//   surge2.DB        table SURGE2: surges
//   surge2last.DB    table SURGE2LAST: last surge per sensor
//   arrester.DB      table ARRESTER: stations, arresters and sensors
//   TotalLeakage.DB  table TOTALLEAKAGE: total leakage readings
//   lcdata.MB        text: the blob column of lcdata.DB with a count and digest of its blobs
//   arrester.PX      text: the primary key and index definitions of arrester.DB
//   arrester.VAL     text: the validity rules (field kinds, checks) of arrester.DB
//
// The tables are SQLite files as the database directory holds them (one table per file). The
// three companions describe what older copies of this archive kept in separate files; each opens
// with a line naming its format and version, and import and merge read them back and compare
// them with the tables they came with. See ArchiveCompanions.h for their lines.
struct ArchiveEntry {
    const char* name;                // entry name in the archive
    std::optional<db::Table> table;  // the table it holds; none for a companion
};

const std::array<ArchiveEntry, 8>& archiveEntries();

// The five tables in the order export copies them and import backs up the local files.
const std::array<db::Table, 5>& archivedTables();

// The entry name of a table ("lcdata.DB" for the local "LCData.DB").
QString entryName(db::Table table);
// The entry names of the three tables a merge reads.
db::MergeEntryNames mergeEntryNames();

inline const QString kBlobCompanion = QStringLiteral("lcdata.MB");
inline const QString kIndexCompanion = QStringLiteral("arrester.PX");
inline const QString kRulesCompanion = QStringLiteral("arrester.VAL");

// An entry name that could only ever be written where it belongs: a bare file name with no
// directory part, no "." or "..", no drive and no control characters.
bool isSafeEntryName(const QString& name);

}  // namespace varnek::admin
