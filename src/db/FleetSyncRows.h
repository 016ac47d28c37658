#pragma once

#include "db/PgBinaryCopy.h"
#include "db/Schema.h"

#include <QVariant>
#include <QVariantList>

#include <vector>

namespace varnek::db {

class PgCopyWriter;
class PgResult;
class Statement;

// A row as a sync compares and moves it: each field by its declared kind (qlonglong, double,
// QString, QByteArray) or null, so the same record read locally and from the server compares
// equal, bit for bit.
using SyncRow = QVariantList;

namespace SyncRows {

std::vector<ColumnType> types(Table table);
// Fields `first`… of a local row.
SyncRow fromLocal(const Statement& s, const std::vector<ColumnType>& types, int first = 0);
// A row of the server's text results, fields `first`….
SyncRow fromText(const PgResult& r, int row, const std::vector<ColumnType>& types, int first = 0);
// A tuple of a binary COPY.
SyncRow fromCopy(const std::vector<PgField>& fields, const std::vector<ColumnType>& types);
// A tuple of a binary COPY; with `extra`, one more text field after the row's.
void write(PgCopyWriter& out, const SyncRow& row, const std::vector<ColumnType>& types, const QString& extra = {});
void bind(Statement& s, const SyncRow& row, int firstIndex = 1);
// "ResCurrent 12.5" for a conflict line; a byte block is not printed.
QString describe(const QString& field, const QVariant& value);
// The fields in which two rows differ, as "here …; server …".
QString difference(Table table, const SyncRow& here, const SyncRow& server);

}  // namespace SyncRows

}  // namespace varnek::db
