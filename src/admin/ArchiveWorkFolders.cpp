/*
 * Names, finds and removes the hidden work folders that import and merge unpack into, and
 * estimates beforehand whether the database's disk can hold an archive's unpacked entries.
 */
#include "admin/ArchiveWorkFolders.h"

#include "admin/ArchiveError.h"
#include "admin/ArchiveReader.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>

namespace varnek::admin::ArchiveWorkFolders {

namespace {

// Exactly what QTemporaryDir makes of the pattern: six characters in place of the X's.
const QRegularExpression kWorkFolder(QStringLiteral("^\\.(import|merge)-[A-Za-z0-9]{6}$"));

}  // namespace

QString pattern(const QDir& databaseDir, const QString& operation) {
    // For example, operation "merge" gives ".merge-XXXXXX" inside databaseDir, and QTemporaryDir
    // replaces the X's.
    return databaseDir.filePath(QStringLiteral(".%1-XXXXXX").arg(operation));
}

int removeLeftovers(const QDir& databaseDir) {
    int removed = 0;
    // Symbolic links are not listed, so a link named like a work folder never leads the recursive
    // removal elsewhere.
    const QStringList names = databaseDir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!kWorkFolder.match(name).hasMatch()) continue;
        if (QDir(databaseDir.filePath(name)).removeRecursively()) ++removed;
    }
    return removed;
}

QString spaceShortage(const QDir& databaseDir, const QString& archivePath) {
    std::uint64_t needed = 0;
    try {
        const ArchiveReader reader(archivePath);
        // The declared sizes of every entry, not only the eight, make up the need.
        for (qsizetype i = 0; i < reader.entryNames().size(); ++i) needed += reader.size(i);
    } catch (const ArchiveError&) {
        return {};
    }
    QStorageInfo disk(databaseDir.absolutePath());
    disk.refresh();
    // An unreadable archive or unknown free space gives no shortage, which leaves any refusal to
    // the unpack itself; with 3 GB needed and 1 GB free, the message is returned.
    if (!disk.isValid() || disk.bytesAvailable() < 0 || std::uint64_t(disk.bytesAvailable()) >= needed) return {};
    const QLocale c = QLocale::c();
    return QStringLiteral("The disk of %1 is full: %2 free, the archive's files need %3.")
        .arg(databaseDir.absolutePath(), c.formattedDataSize(disk.bytesAvailable()), c.formattedDataSize(qint64(needed)));
}

}  // namespace varnek::admin::ArchiveWorkFolders
