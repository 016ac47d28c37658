/*
 * Keeps a record file in the tables directory so that an interrupted import of table files can be
 * undone. begin writes a header, the replacements folder and one tab-separated line per table,
 * holding its file name, its backup name or "-", and whether it existed. The record is written
 * whole through QSaveFile and the directory is synced, and end removes the record again.
 * undoInterrupted reads a left-over record, puts the backups back in reverse order, removes
 * replacements that stand where no table was, then removes the replacements folder and the record.
 */
#include "db/TableFileSwap.h"

#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace varnek::db {

namespace {

const QString kRecord = QStringLiteral(".table-swap");
const QString kJournal = QStringLiteral("-journal");
const QByteArray kHeader = QByteArrayLiteral("VARNEK-SWAP 1");

// A name the record may carry: a bare file name, nothing that reaches outside the directory.
bool isBareName(const QString& name) {
    // Separators and "." or ".." are refused, so a name read from the record stays a file in this
    // directory.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QStringLiteral(".") && name != QStringLiteral("..");
}

// The rename of the record must outlast a power cut too, not only a killed process.
void syncDirectory(const QString& directory) {
    // A directory that cannot be opened is not synced and gives no error.
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void putBack(const QDir& dir, const QString& from, const QString& to) {
    // The target is removed first because QFile::rename does not overwrite an existing file.
    if (QFileInfo::exists(dir.filePath(to)) && !QFile::remove(dir.filePath(to)))
        throw DbError(QStringLiteral("%1 cannot be removed to put its backup back").arg(to));
    if (!QFile::rename(dir.filePath(from), dir.filePath(to)))
        throw DbError(QStringLiteral("%1 cannot be renamed back to %2").arg(from, to));
}

}  // namespace

void TableFileSwap::begin(const std::vector<Table>& tables, const QString& replacementsFolder) const {
    QByteArray text = kHeader + '\n';
    text += "replacements " + replacementsFolder.toUtf8() + '\n';
    for (const Table& t : tables)
        text += "table " + t.fileName.toUtf8() + '\t' + (t.existed ? t.backupName.toUtf8() : QByteArray("-")) + '\t' +
                (t.existed ? '1' : '0') + '\n';
    // QSaveFile writes to a temporary file and renames it on commit, so the record is either whole
    // or absent.
    QSaveFile record(QDir(directory_).filePath(kRecord));
    if (!record.open(QIODevice::WriteOnly) || record.write(text) != text.size() || !record.commit())
        throw DbError(QStringLiteral("The record of the import cannot be written (%1)").arg(record.errorString()));
    syncDirectory(directory_);
}

void TableFileSwap::end() const {
    QFile::remove(QDir(directory_).filePath(kRecord));
    syncDirectory(directory_);
}

void TableFileSwap::undoInterrupted(const QString& directory) {
    const QDir dir(directory);
    QFile record(dir.filePath(kRecord));
    if (!record.exists()) return;
    if (!record.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("%1 cannot be read").arg(record.fileName()));
    const QList<QByteArray> lines = record.readAll().split('\n');
    record.close();
    // value(0) gives an empty array for an empty file, which then fails the header test.
    if (lines.value(0) != kHeader) throw DbError(QStringLiteral("%1 is not a record of an import").arg(record.fileName()));

    QString replacements;
    std::vector<Table> tables;
    for (const QByteArray& line : lines.mid(1)) {
        const QString text = QString::fromUtf8(line);
        // 13 is the length of "replacements ".
        if (text.startsWith(QStringLiteral("replacements "))) replacements = text.mid(13);
        if (!text.startsWith(QStringLiteral("table "))) continue;
        const QStringList fields = text.mid(6).split(QLatin1Char('\t'));
        // value(2) reads safely on short lines; the size check that follows rejects them.
        const bool existed = fields.value(2) == QStringLiteral("1");
        if (fields.size() != 3 || !isBareName(fields[0]) || (existed && !isBareName(fields[1])))
            throw DbError(QStringLiteral("%1 holds a line that is not a table: %2").arg(record.fileName(), text));
        tables.push_back({fields[0], fields[1], existed});
    }

    // The last moved first, as the import would have put them back.
    for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        if (t->existed && QFileInfo::exists(dir.filePath(t->backupName))) {
            // The replacement's journal is deleted first, so it cannot later be applied to the
            // restored file.
            QFile::remove(dir.filePath(t->fileName + kJournal));
            putBack(dir, t->backupName, t->fileName);
            // The backup's own journal goes back beside it under the table's journal name.
            if (QFileInfo::exists(dir.filePath(t->backupName + kJournal)))
                putBack(dir, t->backupName + kJournal, t->fileName + kJournal);
        } else if (!t->existed && QFileInfo::exists(dir.filePath(t->fileName))) {
            // Only a replacement can stand where no table was.
            if (!QFile::remove(dir.filePath(t->fileName)))
                throw DbError(QStringLiteral("%1 cannot be removed").arg(t->fileName));
        }
        // A table that existed and has no backup was never moved: it is the old one.
    }
    // An empty or unsafe folder name is skipped, since isBareName rejects it.
    if (isBareName(replacements)) QDir(dir.filePath(replacements)).removeRecursively();
    // The record is removed only after every step has succeeded, so a throw above leaves it for
    // another attempt.
    QFile::remove(dir.filePath(kRecord));
    syncDirectory(directory);
}

}  // namespace varnek::db
