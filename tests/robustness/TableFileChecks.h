#pragma once

#include "db/Schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace varnek::test {

// What the kill test asks of a database directory after the process that changed it was killed.
class TableFileChecks {
public:
    // Opens the directory with db::Database::open, which must roll back whatever the killed
    // process left half done, and closes it again. Returns what is wrong afterwards: a hot journal
    // still beside a table file, or a table file (the eight tables and any ".BAK" backup) whose
    // PRAGMA integrity_check is not "ok". Empty when all is well.
    static QStringList settle(const QString& lcmdataDir);

    // A digest of every row of `table` in the file `path`, in row order.
    static QByteArray digest(const QString& path, db::Table table);
    static QByteArray digest(const QString& lcmdataDir, db::Table table, const QString& fileName);

    // Copies the files of a flat directory into `target` (created).
    static bool copyDirectory(const QString& source, const QString& target);
};

}  // namespace varnek::test
