#pragma once

#include "admin/ArchiveProgress.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace varnek::admin {

// Import and merge trust an archive only after reading it whole.
class ArchiveCheck {
public:
    // How far the tables are read. A merge reads every row of its tables inside a transaction
    // that a damaged page rolls back whole, so it can do without the engine's page check.
    enum class Depth { Structure, EveryPage };

    // The bytes free on the file system that holds `dir`.
    using FreeSpace = std::function<std::int64_t(const QString& dir)>;
    // What an unpack leaves free at least, so the database beside it can still work.
    static constexpr std::int64_t kSpaceMargin = std::int64_t(64) << 20;

    // Unpacks the eight entries of `archivePath` into the empty directory `targetDir` and checks
    // them:
    // - a readable zip whose entry names are all bare file names (no directory part, "..", drive or
    //   absolute path anywhere in it);
    // - each of the eight entries exactly once (names compared without regard to case);
    // - within bounds while it is unpacked: a table entry must start as a table file of our
    //   engine and be no larger than that file says it is, no entry inflates beyond the size the
    //   archive declares for it, and the unpack as a whole (each table twice: as archived and as
    //   copied) leaves kSpaceMargin free on the target's disk. A bound passed stops the unpack
    //   there;
    // - each table an SQLite file holding just its table with this program's fields, nothing
    //   computed, and (at Depth::EveryPage) sound on every page;
    // - each companion of this program's format and version, matching its table.
    // The tables' rows are then copied, value by value checked, into new table files of our own
    // schema (ArchiveTableCopy), which are what `targetDir` holds under the tables' entry names
    // when the archive passes; the archived files themselves are gone by then. Entries other than
    // the eight are left in the archive. Returns why the archive is refused, or an empty text when
    // it passed; a refused archive leaves nothing of its own in `targetDir`.
    //
    // An archive of an earlier installation, whose tables are Paradox tables (told by the header
    // of its arrester.DB), passes the same name and bound checks; then each table's fields are
    // held against ours and its records taken in, value by value checked, into the same new
    // table files (db::ParadoxTableCopy), with the blobs from its lcdata.MB. Its arrester.PX and
    // arrester.VAL must be there but are not read.
    static QString unpack(const QString& archivePath, const QString& targetDir, Depth depth,
                          const ProgressSpan& progress, const FreeSpace& freeSpace = {});

    // What can be told of `archivePath` at a glance, without unpacking it: a readable zip with
    // the names of unpack() and each of the eight entries once, its tables starting as table
    // files of our engine or, in an earlier installation's archive, as Paradox tables. Import and
    // merge look before they ask, so that a file that is no archive of ours is refused at once
    // instead of after "Overwrite existing database?". Returns why it is refused, or an empty
    // text; passing says nothing of the rows, which unpack() reads.
    static QString glance(const QString& archivePath);
};

}  // namespace varnek::admin
