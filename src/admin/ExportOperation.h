#pragma once

#include "admin/ArchiveProgress.h"
#include "admin/ArchiveResult.h"

#include <QString>

namespace varnek {
class Prompter;
}

namespace varnek::admin {

// "Export" of the Database menu: the stations, sensors and measurements of the database
// directory into one zip archive (see ArchiveEntries.h).
//
// The five tables are copied with the engine (each a consistent snapshot, compacted) into a fresh
// temporary directory, never into the archive's directory, which may be the database directory
// itself; the companions are made from those copies; then the archive is written whole. The
// temporary copies are removed however the export ends. The database can stay open meanwhile.
class ExportOperation {
public:
    explicit ExportOperation(QString lcmdataDir) : lcmdataDir_(std::move(lcmdataDir)) {}

    // Writes `archivePath`, replacing an existing file, and tells the user how many files were
    // added, or why nothing was written.
    ArchiveResult run(const QString& archivePath, Prompter& prompter, const ArchiveProgress& progress = {}) const;

private:
    QString lcmdataDir_;
};

}  // namespace varnek::admin
