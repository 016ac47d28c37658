#pragma once

#include "admin/ArchiveProgress.h"

#include <QString>

namespace varnek::admin {

// Import and merge trust an archive only after reading it whole.
class ArchiveCheck {
public:
    // How far the tables are read. A merge reads every row of its tables inside a transaction
    // that a damaged page rolls back whole, so it can do without the engine's page check.
    enum class Depth { Structure, EveryPage };

    // Unpacks the eight entries of `archivePath` into the empty directory `targetDir`, under their
    // entry names, and checks them:
    // - a readable zip whose entry names are all bare file names (no directory part, "..", drive or
    //   absolute path anywhere in it);
    // - each of the eight entries exactly once (names compared without regard to case);
    // - each table an SQLite file holding just its table, with this program's fields, and (at
    //   Depth::EveryPage) sound on every page;
    // - each companion of this program's format and version, matching its table.
    // Entries other than the eight are left in the archive. Returns why the archive is refused, or
    // an empty text when it passed.
    static QString unpack(const QString& archivePath, const QString& targetDir, Depth depth,
                          const ProgressSpan& progress);
};

}  // namespace varnek::admin
