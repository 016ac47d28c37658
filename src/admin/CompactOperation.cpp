/*
 * Compacts the database by copying every archived table, plus the reading-sources file, into a
 * work directory that ImportOperation::replace swaps in place of the live files. Progress for the
 * copies is split among the tables by their byte sizes. A set `stop` flag, or an interrupted copy,
 * becomes the local Stopped exception, which turns into a Cancelled result. After a finished swap,
 * the backup files the result lists are deleted along with their "-journal" companions, and the
 * sizes before and after are recorded for sizes().
 */
#include "admin/CompactOperation.h"

#include "admin/ArchiveEntries.h"
#include "admin/ArchiveError.h"
#include "admin/ImportOperation.h"
#include "base/Prompter.h"
#include "db/ArchiveTableFile.h"
#include "db/DbError.h"
#include "db/ReadingSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varnek::admin {

namespace {

// Thrown out of the copies when the user stopped them: nothing is swapped then.
struct Stopped {};

// The table's file name in the lcmdata folder, read from its table info as Latin-1.
QString localName(db::Table t) { return QString::fromLatin1(db::tableInfo(t).fileName); }

}  // namespace

QString CompactOperation::question() {
    return QStringLiteral("Compact database? Every table is rewritten in order; on a large database this takes a while.");
}

// Adds up the file sizes of the archived tables; QFileInfo gives 0 for a file that does not exist.
std::int64_t CompactOperation::tableBytes() const {
    std::int64_t bytes = 0;
    for (db::Table t : archivedTables()) bytes += QFileInfo(QDir(lcmdataDir_).filePath(localName(t))).size();
    return bytes;
}

ArchiveResult CompactOperation::run(Prompter& prompter, const ArchiveProgress& progress, const std::function<void()>& releaseDatabase,
                                    const std::atomic<bool>* stop) {
    // "before" is measured once at the start; "after" stays 0 unless the run gets through the
    // swap.
    sizes_ = {tableBytes(), 0};
    const QDir dir(lcmdataDir_);
    const auto fill = [&](const QString& workDir, const ProgressSpan& span) -> QString {
        // Each table's share of the bar is its share of the bytes.
        double done = 0;
        // The max with 1 prevents a division by zero when all the files are empty. Example: tables
        // of 300 and 700 bytes get shares 0.3 and 0.7, so the second one covers 0.3 to 1.0 of the
        // span.
        const double all = double(std::max<std::int64_t>(sizes_.before, 1));
        for (db::Table t : archivedTables()) {
            const QString path = dir.filePath(localName(t));
            const double share = double(QFileInfo(path).size()) / all;
            try {
                db::ArchiveTableFile(path, t).copyTo(QDir(workDir).filePath(entryName(t)), span.part(done, done + share), stop);
            } catch (const db::DbError& e) {
                // Any other database error becomes an ArchiveError carrying its text.
                if (e.isInterrupted() || (stop && stop->load())) throw Stopped{};
                throw ArchiveError(e.text());
            }
            done += share;
            if (stop && stop->load()) throw Stopped{};
        }
        // Which maker data evaluated each reading stays with the readings.
        const QString sources = QString::fromLatin1(db::ReadingSources::kFileName);
        try {
            db::ReadingSources::copyFile(dir.filePath(sources), QDir(workDir).filePath(sources));
        } catch (const db::DbError& e) {
            throw ArchiveError(e.text());
        }
        return {};
    };
    ArchiveResult result;
    try {
        result = ImportOperation(lcmdataDir_, clock_)
                     .replace(fill,
                              {question(), QStringLiteral("Compact: database erroneous, unable to compact"),
                               QStringLiteral("Compact: file management error, unable to compact"), QStringLiteral("compact")},
                              prompter, progress, releaseDatabase);
    } catch (const Stopped&) {
        // The user stopping the run gives Cancelled with empty fields, and sizes_.after stays 0.
        return {ArchiveResult::Outcome::Cancelled, {}, {}};
    }
    // A declined, failed or cancelled result is returned as it is, with its files not removed.
    if (!result.done()) return result;
    // The old files were kept under backup names until the new ones were in place.
    for (const QString& backup : result.files) {
        // SQLite-style "-journal" files of the backups are removed as well; QFile::remove simply
        // returns false for a file that is not there.
        QFile::remove(dir.filePath(backup));
        QFile::remove(dir.filePath(backup + QStringLiteral("-journal")));
    }
    result.files.clear();
    // Measured from the same table files, now the compacted ones.
    sizes_.after = tableBytes();
    return result;
}

}  // namespace varnek::admin
