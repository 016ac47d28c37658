#pragma once

#include <QDir>
#include <QString>

namespace varnek::admin {

// Import and merge unpack an archive into a hidden folder beside the database, so that each file
// reaches its place by a rename. A killed program leaves that folder behind, a whole unpacked
// archive; the next import or merge removes such leftovers before it makes its own.
namespace ArchiveWorkFolders {

// The name pattern of a new work folder for QTemporaryDir: ".import-XXXXXX" or ".merge-XXXXXX".
QString pattern(const QDir& databaseDir, const QString& operation);

// Removes the work folders of earlier imports and merges; returns how many went.
int removeLeftovers(const QDir& databaseDir);

// Why an unpack into `databaseDir` could not have succeeded on this disk: the entries of the
// archive need more than is free there. Empty when there is room, or the archive cannot tell.
// An unpack that failed for want of room is the disk's fault, not the archive's.
QString spaceShortage(const QDir& databaseDir, const QString& archivePath);

}  // namespace ArchiveWorkFolders

}  // namespace varnek::admin
