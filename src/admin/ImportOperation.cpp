#include "admin/ImportOperation.h"

#include "admin/ArchiveCheck.h"
#include "admin/ArchiveEntries.h"
#include "admin/ArchiveError.h"
#include "admin/ArchiveTexts.h"
#include "admin/ArchiveWorkFolders.h"
#include "admin/ImportBackups.h"
#include "base/Prompter.h"
#include "db/ArchiveTableFile.h"
#include "db/DatabaseLock.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/ReadingSources.h"
#include "db/TableFile.h"
#include "db/TableFileSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace varnek::admin {

using Outcome = ArchiveResult::Outcome;
using Button = Prompter::Button;

namespace {

QString localName(db::Table t) { return QString::fromLatin1(db::tableInfo(t).fileName); }

constexpr int kImportHelp = 42;

}  // namespace

ArchiveResult ImportOperation::run(const QString& archivePath, Prompter& prompter, const ArchiveProgress& progress,
                                   const std::function<void()>& releaseDatabase) const {
    counts_ = {};
    if (const QString problem = ArchiveCheck::glance(archivePath); !problem.isEmpty()) {
        const QString text = texts::withReason(texts::kImportErroneous, problem);
        prompter.error(text);
        return {Outcome::Refused, text, {}};
    }
    const QDir dir(lcmdataDir_);
    Counts counts;
    ArchiveResult result = replace(
        [&](const QString& workDir, const ProgressSpan& span) -> QString {
            const QString problem = ArchiveCheck::unpack(archivePath, workDir, ArchiveCheck::Depth::EveryPage, span);
            if (problem.isEmpty()) {
                const auto rows = [&](db::Table t) {
                    try {
                        return db::ArchiveTableFile(QDir(workDir).filePath(entryName(t)), t).rowCount();
                    } catch (const db::DbError& e) {
                        throw ArchiveError(e.text());
                    }
                };
                counts = {rows(db::Table::Arrester), rows(db::Table::LCData), rows(db::Table::TotalLeakage),
                          rows(db::Table::Surge2)};
                return {};
            }
            // A disk too full for the unpack is not the archive's fault.
            if (const QString shortage = ArchiveWorkFolders::spaceShortage(dir, archivePath); !shortage.isEmpty())
                throw ArchiveError(shortage + QLatin1Char('\n') + problem);
            return problem;
        },
        {texts::kOverwriteQuestion, texts::kImportErroneous, texts::kImportFileError, QStringLiteral("import"), kImportHelp},
        prompter, progress, releaseDatabase);
    if (!result.done()) return result;
    counts_ = counts;
    // Success is news, as export's count of files is.
    result.message = texts::imported(counts.sensors, counts.resistive, counts.total, counts.surges);
    prompter.inform(result.message);
    return result;
}

ArchiveResult ImportOperation::replace(const Fill& fill, const Texts& words, Prompter& prompter, const ArchiveProgress& progress,
                                       const std::function<void()>& releaseDatabase) const {
    // The whole database is replaced on OK: Enter and Esc answer Cancel.
    Prompter::Options asking;
    asking.defaultButton = Button::Cancel;
    asking.escapeButton = Button::Cancel;
    asking.helpTopic = words.helpTopic;
    if (prompter.ask(Prompter::Kind::Confirmation, words.question, {Button::Ok, Button::Cancel}, asking) != Button::Ok)
        return {Outcome::Cancelled, {}, {}};
    const auto fail = [&](Outcome outcome, const QString& message, const QString& reason) {
        const QString text = texts::withReason(message, reason);
        prompter.error(text);
        return ArchiveResult{outcome, text, {}};
    };

    const ProgressSpan whole(progress);
    whole.report(0);
    const QDir dir(lcmdataDir_);
    if (!QDir().mkpath(lcmdataDir_))
        return fail(Outcome::Failed, words.fileError, QStringLiteral("%1 cannot be created.").arg(lcmdataDir_));
    db::DatabaseLock writer(lcmdataDir_, db::DatabaseLock::Kind::Writer, words.operation);
    if (!writer.tryLock()) return fail(Outcome::Refused, words.fileError, writer.refusal());
    // Filled beside the database, so each file reaches its place by a rename.
    ArchiveWorkFolders::removeLeftovers(dir);
    QTemporaryDir unpacked(ArchiveWorkFolders::pattern(dir, QStringLiteral("import")));
    if (!unpacked.isValid()) return fail(Outcome::Failed, words.fileError, unpacked.errorString());
    try {
        if (const QString problem = fill(unpacked.path(), whole.part(0, 0.95)); !problem.isEmpty())
            return fail(Outcome::Refused, words.erroneous, problem);
    } catch (const ArchiveError& e) {
        return fail(Outcome::Failed, words.fileError, e.text());
    }

    if (releaseDatabase) releaseDatabase();
    // Connections being opened finish first; later ones wait until the tables are in place.
    db::DatabaseLock files(lcmdataDir_, db::DatabaseLock::Kind::Files, words.operation);
    if (!files.tryLock(db::Database::kFilesWait)) return fail(Outcome::Failed, words.fileError, files.refusal());
    // An import of this directory that died half way is undone before this one starts.
    try {
        db::TableFileSwap::undoInterrupted(lcmdataDir_);
    } catch (const db::DbError& e) {
        return fail(Outcome::Failed, words.fileError, e.text());
    }
    // The backup names are settled, each with the time read afresh, before the first move, so the
    // record of the swap can name them; the moves then take these times in the same order.
    // The record of which maker data evaluated each reading goes with the readings: a source that
    // brings none leaves every reading "unknown" rather than keep records of readings replaced.
    struct Replaced {
        QString local;
        QString work;
        bool optional;
    };
    std::vector<Replaced> replaced;
    for (db::Table t : archivedTables()) replaced.push_back({localName(t), entryName(t), false});
    const QString sources = QString::fromLatin1(db::ReadingSources::kFileName);
    replaced.push_back({sources, sources, true});
    std::vector<QDateTime> times;
    std::vector<db::TableFileSwap::Table> swapped;
    for (const Replaced& r : replaced) {
        db::TableFile::settleJournal(dir.filePath(r.local));
        if (!QFileInfo::exists(dir.filePath(r.local))) {
            swapped.push_back({r.local, {}, false});
            continue;
        }
        times.push_back(clock_());
        const QString backup = ImportBackups::backupName(r.local, times.back());
        // A backup name already taken is refused here, before the record would claim it.
        if (QFileInfo::exists(dir.filePath(backup)) || QFileInfo::exists(dir.filePath(backup + QStringLiteral("-journal"))))
            return fail(Outcome::Failed, words.fileError,
                        QStringLiteral("%1 cannot be moved to its backup name.").arg(r.local) +
                            QStringLiteral(" %1 exists already (an import in the same second); try again.")
                                .arg(dir.filePath(backup)));
        swapped.push_back({r.local, backup, true});
    }
    ImportBackups backups(lcmdataDir_, [times, next = std::size_t(0), clock = clock_]() mutable {
        return next < times.size() ? times[next++] : clock();
    });
    // From here to swap.end() a killed process leaves a record that the next opening of the
    // database undoes, so the directory never holds old and new tables side by side.
    const db::TableFileSwap swap(lcmdataDir_);
    try {
        swap.begin(swapped, QFileInfo(unpacked.path()).fileName());
    } catch (const db::DbError& e) {
        return fail(Outcome::Failed, words.fileError, e.text());
    }
    for (const Replaced& r : replaced) {
        if (!backups.moveAside(r.local)) {
            const QString reason = backups.lastError();
            if (backups.restore().isEmpty()) swap.end();
            return fail(Outcome::Failed, words.fileError,
                        QStringLiteral("%1 cannot be moved to its backup name.").arg(r.local) +
                            (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason));
        }
        if (afterMoveAside && !r.optional) afterMoveAside(r.local);
    }
    whole.report(0.97);
    QStringList placed;
    for (const Replaced& r : replaced) {
        const QString target = dir.filePath(r.local);
        const QString from = QDir(unpacked.path()).filePath(r.work);
        if (r.optional && !QFileInfo::exists(from)) continue;
        if (!QFile::rename(from, target)) {
            for (const QString& p : placed) QFile::remove(p);
            const QStringList lost = backups.restore();
            QString reason = QStringLiteral("%1 cannot be put in place.").arg(r.local);
            // With backups not back in place the record stays: the next opening tries again.
            if (lost.isEmpty()) swap.end();
            else
                reason += QStringLiteral(" The backups of %1 could not be renamed back.").arg(lost.join(QStringLiteral(", ")));
            return fail(Outcome::Failed, words.fileError, reason);
        }
        placed << target;
    }
    swap.end();
    whole.report(1);
    return {Outcome::Done, {}, backups.made()};
}

}  // namespace varnek::admin
