#pragma once

#include "db/Schema.h"

#include <QString>

struct sqlite3;

namespace varnek::db {

// What makes a file the file of one of our tables: the table and its indexes exactly as this
// program creates them, and nothing else. A file holding anything more or other is someone else's
// and is never written into.
namespace TableFile {

// Creates `table` with its indexes in the schema `schema` of `db`, where they are missing.
// Throws DbError.
void create(sqlite3* db, const QString& schema, Table table);

// Why the file attached to `db` as `schema` is not the file of `table`: it holds other tables,
// views or triggers, or its table has other fields or another definition. Empty when the file is
// ours, also when it lacks one of our indexes, and when it holds nothing yet (a new or empty
// file). Throws DbError when the file cannot be read.
QString foreignProblem(sqlite3* db, const QString& schema, Table table);

// A journal left by an interrupted change belongs to the file it sits beside: lets the engine
// roll it back, so the file can be moved without it. A file the engine cannot open, or one
// without a journal, is left as it is.
void settleJournal(const QString& path);

}  // namespace TableFile

}  // namespace varnek::db
