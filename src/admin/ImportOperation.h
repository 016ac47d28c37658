#pragma once

#include "admin/ArchiveProgress.h"
#include "admin/ArchiveResult.h"
#include "admin/SensorRecordRules.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace varnek {
class Prompter;
}

namespace varnek::admin {

// "Import" of the Database menu: the database directory's stations, sensors and measurements
// replaced by those of an export archive, the replaced files kept as dated ".BAK" backups.
//
// After "Overwrite existing database?" the whole archive is unpacked into a temporary directory
// inside the database directory and checked, and the rows of its tables are taken into new table
// files of our own schema (ArchiveCheck); a refused archive leaves every local file as it was.
// The archive's own schema never reaches the database. Only then are the local tables moved to their backup names and the unpacked
// ones renamed into place. When that fails half way, the backups are put back, so the directory
// never holds a half-replaced database; when the process dies half way, the record the swap
// leaves (db::TableFileSwap) makes the next opening of the database put them back. The companions
// are checked, not stored: the tables keep their keys, rules and blobs inside their own files.
//
// The whole import holds the directory's writer lock, so no other change runs beside it, and the
// moves hold its files lock, so no connection takes up the tables while they are half replaced.
class ImportOperation {
public:
    // What an import took from the archive.
    struct Counts {
        std::int64_t sensors = 0;
        std::int64_t resistive = 0;
        std::int64_t total = 0;
        std::int64_t surges = 0;
    };

    ImportOperation(QString lcmdataDir, Clock clock) : lcmdataDir_(std::move(lcmdataDir)), clock_(std::move(clock)) {}

    // An archive that is not one of ours at a glance (ArchiveCheck::glance) is refused before the
    // question. `releaseDatabase` is called once the archive has passed its check, before any
    // local file is touched: the caller closes every connection it holds on the database then, and
    // opens it again after run() has returned. It is not called when nothing is replaced. A
    // successful import ends with an information message saying what it took (counts()).
    ArchiveResult run(const QString& archivePath, Prompter& prompter, const ArchiveProgress& progress = {},
                      const std::function<void()>& releaseDatabase = {}) const;

    // The replacement itself, for another source of tables than an archive: `fill` writes the
    // five new table files into the empty work folder it is given, each under its archive entry
    // name, and returns why the source is refused (empty when it passed); it throws ArchiveError
    // for a failure that is not the source's (a full disk), told as a file error. The question, the
    // locks, the backups and the undo are those of run(); `texts` gives the words.
    struct Texts {
        QString question;   // asked first, OK and Cancel
        QString erroneous;  // the source refused, with the reason below it
        QString fileError;  // a file operation failed, with the reason below it
        QString operation;  // names the run to another process that finds the database locked
        int helpTopic = 0;  // of the question
    };
    using Fill = std::function<QString(const QString& workDir, const ProgressSpan& progress)>;
    ArchiveResult replace(const Fill& fill, const Texts& texts, Prompter& prompter, const ArchiveProgress& progress = {},
                          const std::function<void()>& releaseDatabase = {}) const;

    // What the last successful run() took.
    const Counts& counts() const { return counts_; }

    // Called after each local table file has been moved to its backup name, with its name: the
    // moment a test lets another process try the directory.
    std::function<void(const QString& fileName)> afterMoveAside;

private:
    QString lcmdataDir_;
    Clock clock_;
    mutable Counts counts_;
};

}  // namespace varnek::admin
