#pragma once

#include "admin/ArchiveProgress.h"

#include <QByteArray>
#include <QString>

namespace varnek::db {
class ArchiveTableFile;
}

namespace varnek::admin {

// The three companion files of the export archive: UTF-8 text, one item per line, LF line ends.
// The first line names the format and its version; the second the table described.
//
//   arrester.PX   "VARNEK-PX 1"
//                 "table ARRESTER"
//                 "key <field>[,<field>...]"                        the primary key
//                 "index <name>[ unique] <field>[,<field>...]"      each further index, by name
//   arrester.VAL  "VARNEK-VAL 1"
//                 "table ARRESTER"
//                 "field <name> <kind>[ not-null][ default <value>]" each field in stored order
//                 "check <rule>"                                     each check rule, as declared
//   lcdata.MB     "VARNEK-MB 1"
//                 "table LCDATA"
//                 "field Measurements BLOB"
//                 "blobs <count>"     rows whose blob is not NULL
//                 "bytes <total>"     their total length
//                 "blake2b <64 hex>"  BLAKE2b-256 over every row in row order: its blob length as
//                                     32-bit little-endian (FFFFFFFF for NULL), then the bytes
//
// A companion matches its table when it equals, line for line, the text made from that table.
class ArchiveCompanions {
public:
    static QByteArray indexCompanion(const db::ArchiveTableFile& arrester);
    static QByteArray rulesCompanion(const db::ArchiveTableFile& arrester);
    // Reads every blob of LCDATA. Throws db::DbError.
    static QByteArray blobCompanion(const db::ArchiveTableFile& lcdata, const ProgressSpan& progress);

    // Why the companion `name` read from the archive as `found` is refused, given the text
    // `expected` made from the archive's table: another format, another version, or another
    // content. Empty when it matches.
    static QString problem(const QString& name, const QByteArray& found, const QByteArray& expected);
};

}  // namespace varnek::admin
