#pragma once

#include "admin/ArchiveProgress.h"

#include <QString>

namespace varnek::admin {

// Import and merge trust an archive only after reading it whole.
class ArchiveCheck {
public:
    // Unpacks the eight entries of `archivePath` into the empty directory `targetDir`, under their
    // entry names, and checks them:
    // - a readable zip whose entry names are all bare file names (no directory part, "..", drive or
    //   absolute path anywhere in it);
    // - each of the eight entries exactly once (names compared without regard to case);
    // - each table a sound SQLite file holding just its table, with this program's fields;
    // - each companion of this program's format and version, matching its table.
    // Entries other than the eight are left in the archive. Returns why the archive is refused, or
    // an empty text when it passed.
    static QString unpack(const QString& archivePath, const QString& targetDir, const ProgressSpan& progress);
};

}  // namespace varnek::admin
