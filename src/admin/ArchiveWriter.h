#pragma once

#include "admin/ArchiveProgress.h"

#include <QString>

#include <utility>
#include <vector>

namespace varnek::admin {

// Writes a standard zip file. The archive appears complete or not at all: the zip library writes
// a temporary file beside it and renames it at the end, replacing an existing file.
class ArchiveWriter {
public:
    struct File {
        QString path;       // file to add
        QString entryName;  // its bare name in the archive
    };

    // Adds `files` in their order. Returns the number of files added; throws ArchiveError.
    static int write(const QString& archivePath, const std::vector<File>& files, const ProgressSpan& progress);
};

}  // namespace varnek::admin
