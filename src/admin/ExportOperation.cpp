/*
 * Writes the database directory's archived tables into one zip archive and tells the user the
 * outcome through the Prompter. run refuses an archive path that is a table file or its journal.
 * It then holds the writer lock while it rolls back leftover journals and copies each table into a
 * temporary directory, builds the three companions from those copies and hands every archive entry
 * to ArchiveWriter. Each failure returns at once with its message already shown. The bar runs 0 to
 * 0.4 for the copies, 0.4 to 0.5 for the blob companion and 0.5 to 1 for writing.
 */
#include "admin/ExportOperation.h"

#include "admin/ArchiveCompanions.h"
#include "admin/ArchiveEntries.h"
#include "admin/ArchiveError.h"
#include "db/ArchiveTableFile.h"
#include "admin/ArchiveTexts.h"
#include "admin/ArchiveWriter.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace varnek::admin {

using Outcome = ArchiveResult::Outcome;
using Button = Prompter::Button;
using Kind = Prompter::Kind;

namespace {

// Shows `text` with a single OK button and returns it as the result's message; the file list stays
// empty, and only a successful export fills it.
ArchiveResult tell(Prompter& prompter, Outcome outcome, Kind kind, const QString& text) {
    prompter.ask(kind, text, {Button::Ok});
    return {outcome, text, {}};
}

// The export messages are questions with only an OK button.
ArchiveResult failed(Prompter& prompter, const QString& text) {
    return tell(prompter, Outcome::Failed, Kind::Confirmation, text);
}

// Whether `archive` is one of the database's own files (or its journal).
bool replacesTable(const QString& lcmdataDir, const QString& archive) {
    // An existing path is compared in canonical form, so links and parts such as "a/../b" still
    // match a table file; a path that does not exist yet can only be compared in absolute form.
    const QFileInfo target(archive);
    const QString targetPath = target.exists() ? target.canonicalFilePath() : target.absoluteFilePath();
    const QDir dir(lcmdataDir);
    for (const db::TableInfo& t : db::allTables()) {
        const QFileInfo table(dir.filePath(QString::fromLatin1(t.fileName)));
        const QString tablePath = table.exists() ? table.canonicalFilePath() : table.absoluteFilePath();
        if (targetPath == tablePath || targetPath == tablePath + QStringLiteral("-journal")) return true;
    }
    return false;
}

}  // namespace

ArchiveResult ExportOperation::run(const QString& archivePath, Prompter& prompter, const ArchiveProgress& progress) const {
    const ProgressSpan whole(progress);
    whole.report(0);
    const QString archive = QFileInfo(archivePath).absoluteFilePath();
    // Checked before anything is created, so a refusal leaves the disk as it was.
    if (replacesTable(lcmdataDir_, archive))
        return tell(prompter, Outcome::Refused, Kind::Error, texts::exportOverTable(archive));

    QTemporaryDir scratch;
    if (!scratch.isValid()) return tell(prompter, Outcome::Failed, Kind::Error, texts::exportNoScratch(scratch.errorString()));
    // The five copies are one state of the database: no change runs while they are made. What a
    // crashed change left half done is rolled back first, which the read-only copies could not.
    db::DatabaseLock writer(lcmdataDir_, db::DatabaseLock::Kind::Writer, QStringLiteral("export"));
    // A database directory that does not exist is not locked. A lock refused because of the
    // directory itself (deniedByDirectory) does not stop the export either; only another refusal
    // does, and the lock's own reason becomes the message.
    if (QDir(lcmdataDir_).exists() && !writer.tryLock() && !writer.deniedByDirectory())
        return tell(prompter, Outcome::Refused, Kind::Error, writer.refusal());
    for (db::Table t : archivedTables())
        db::rollBackHotJournal(QDir(lcmdataDir_).filePath(QString::fromLatin1(db::tableInfo(t).fileName)));
    const QDir source(lcmdataDir_);
    const QDir copies(scratch.path());

    // Copies weighted by their size, so the bar moves evenly.
    qint64 totalBytes = 0;
    for (db::Table t : archivedTables())
        totalBytes += QFileInfo(source.filePath(QString::fromLatin1(db::tableInfo(t).fileName))).size();
    const ProgressSpan copying = whole.part(0, 0.4);
    qint64 doneBytes = 0;
    for (db::Table t : archivedTables()) {
        const QString path = source.filePath(QString::fromLatin1(db::tableInfo(t).fileName));
        const qint64 size = QFileInfo(path).size();
        if (!QFileInfo(path).isFile()) return failed(prompter, texts::exportOpenFailed(path));
        std::unique_ptr<db::ArchiveTableFile> table;
        try {
            table = std::make_unique<db::ArchiveTableFile>(path, t);
        } catch (const db::DbError&) {
            return failed(prompter, texts::exportOpenFailed(path));
        }
        if (const QString problem = table->schemaProblem(); !problem.isEmpty())
            return failed(prompter, texts::exportCursorFailed(path) + QLatin1Char('\n') + problem);
        try {
            // Example: tables of 100 and 300 bytes get 0 to 0.25 and 0.25 to 1 of the copying
            // part, which is 0 to 0.1 and 0.1 to 0.4 of the whole bar. With a total of 0, each
            // table gets the full span and nothing is divided by zero.
            const double from = totalBytes ? double(doneBytes) / double(totalBytes) : 0;
            const double to = totalBytes ? double(doneBytes + size) / double(totalBytes) : 1;
            table->copyTo(copies.filePath(entryName(t)), copying.part(from, to));
        } catch (const db::DbError& e) {
            return failed(prompter, texts::exportCopyFailed(path, e.text()));
        }
        doneBytes += size;
    }
    // The lock is released once every copy exists, because the companions and the archive are made
    // from the copies and not from the live tables.
    writer.unlock();

    // The companions describe the copies, which are what the archive carries.
    try {
        const db::ArchiveTableFile arrester(copies.filePath(entryName(db::Table::Arrester)), db::Table::Arrester);
        const db::ArchiveTableFile lcdata(copies.filePath(entryName(db::Table::LCData)), db::Table::LCData);
        const std::pair<QString, QByteArray> companions[] = {
            {kBlobCompanion, ArchiveCompanions::blobCompanion(lcdata, whole.part(0.4, 0.5))},
            {kIndexCompanion, ArchiveCompanions::indexCompanion(arrester)},
            {kRulesCompanion, ArchiveCompanions::rulesCompanion(arrester)},
        };
        for (const auto& [name, text] : companions) {
            QFile f(copies.filePath(name));
            // With NewOnly the open fails if a file of that name is already in the scratch
            // directory; a short write or a failed flush also counts as failure.
            if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush())
                return failed(prompter, texts::exportCopyFailed(f.fileName(), f.errorString()));
        }
    } catch (const db::DbError& e) {
        return failed(prompter, texts::exportCopyFailed(copies.path(), e.text()));
    }

    std::vector<ArchiveWriter::File> files;
    QStringList names;
    // Each archive entry is taken from the scratch directory under its own name, and the same
    // names become the result's file list.
    for (const ArchiveEntry& e : archiveEntries()) {
        const QString name = QString::fromLatin1(e.name);
        files.push_back({copies.filePath(name), name});
        names << name;
    }
    int added = 0;
    try {
        added = ArchiveWriter::write(archive, files, whole.part(0.5, 1));
    } catch (const ArchiveError&) {
        // A plain message, as the zip library's failures always were.
        return tell(prompter, Outcome::Failed, Kind::Plain, texts::kExportAddFailed);
    }
    whole.report(1);
    // Success is news, not a question.
    ArchiveResult result = tell(prompter, Outcome::Done, Kind::Information, texts::filesAdded(added));
    result.files = names;
    return result;
}

}  // namespace varnek::admin
