/*
 * Moves files of one directory to dated backup names, keeping each successful rename in moves_ so
 * that restore can undo them newest first and made can list the backups. moveAside reads the clock
 * once per call and carries a journal file along under the backup's name. lastError_ keeps why the
 * latest move failed.
 */
#include "admin/ImportBackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varnek::admin {

namespace {
const QString kJournal = QStringLiteral("-journal");
}

QString ImportBackups::backupName(const QString& fileName, const QDateTime& at) {
    return fileName + at.toString(QStringLiteral("_yyMMdd_HHmmss")) + QStringLiteral(".BAK");
}

bool ImportBackups::move(const QString& from, const QString& to) {
    QFile file(from);
    if (!file.rename(to)) {
        lastError_ = QStringLiteral("%1 -> %2: %3").arg(from, to, file.errorString());
        return false;
    }
    moves_.push_back({from, to});
    return true;
}

bool ImportBackups::moveAside(const QString& fileName) {
    const QDir dir(dir_);
    const QString file = dir.filePath(fileName);
    // A missing file records nothing in moves_.
    if (!QFileInfo::exists(file)) return true;
    const QString backup = dir.filePath(backupName(fileName, clock_()));
    if (QFileInfo::exists(backup) || QFileInfo::exists(backup + kJournal)) {
        lastError_ = QStringLiteral("%1 exists already (an import in the same second); try again.").arg(backup);
        return false;
    }
    if (!move(file, backup)) return false;
    if (QFileInfo::exists(file + kJournal) && !move(file + kJournal, backup + kJournal)) {
        // The file's own move is undone and dropped from moves_, so restore and made never see it.
        const Move last = moves_.back();
        moves_.pop_back();
        QFile::rename(last.to, last.from);
        return false;
    }
    return true;
}

QStringList ImportBackups::restore() {
    QStringList failed;
    while (!moves_.empty()) {
        const Move m = moves_.back();
        moves_.pop_back();
        // Rename does not overwrite, so whatever now holds the original name is removed first.
        if (QFileInfo::exists(m.from)) QFile::remove(m.from);
        if (!QFile::rename(m.to, m.from)) failed << QFileInfo(m.from).fileName();
    }
    return failed;
}

QStringList ImportBackups::made() const {
    QStringList paths;
    for (const Move& m : moves_)
        if (!m.to.endsWith(kJournal)) paths << m.to;
    return paths;
}

}  // namespace varnek::admin
