#pragma once

#include "db/EngineProgress.h"

#include <QString>

namespace varnek::db {

class ArchiveTableFile;

// An archived table taken in as data only. Its rows are read through the archive file's own
// read-only connection (ArchiveTableFile), each value checked against the field it is meant for
// (db::FieldRules), and written into a new file that our own schema code creates. Nothing of the
// archive's schema (rules, indexes, computed fields, table options) reaches the new file, which is
// byte for byte the schema a new database gets, holding the archive's rows in their order.
class ArchiveTableCopy {
public:
    // Copies `from` into the new file `target`. Returns why the rows are refused ("row 3: Temp 'x':
    // a text, not a whole number"); empty when every row was copied. `target` is removed when
    // the copy does not finish.
    static QString copy(const ArchiveTableFile& from, const QString& target, const ProgressSpan& progress);
};

}  // namespace varnek::db
