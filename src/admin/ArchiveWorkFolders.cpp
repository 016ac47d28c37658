#include "admin/ArchiveWorkFolders.h"

#include <QRegularExpression>

namespace varnek::admin::ArchiveWorkFolders {

namespace {

// Exactly what QTemporaryDir makes of the pattern: six characters in place of the X's.
const QRegularExpression kWorkFolder(QStringLiteral("^\\.(import|merge)-[A-Za-z0-9]{6}$"));

}  // namespace

QString pattern(const QDir& databaseDir, const QString& operation) {
    return databaseDir.filePath(QStringLiteral(".%1-XXXXXX").arg(operation));
}

int removeLeftovers(const QDir& databaseDir) {
    int removed = 0;
    const QStringList names = databaseDir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!kWorkFolder.match(name).hasMatch()) continue;
        if (QDir(databaseDir.filePath(name)).removeRecursively()) ++removed;
    }
    return removed;
}

}  // namespace varnek::admin::ArchiveWorkFolders
