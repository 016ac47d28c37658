/*
 * Adds an archive's measurements to the local tables. run refuses an archive that fails the
 * glance, then asks, then takes the writer lock through a freshly opened database, then unpacks
 * the archive into a temporary folder beside the tables and sums the rows it offers. The three
 * measurement tables are then renamed to their IMPORT_ names and handed to MergeInserts, whose
 * counts make up the message. Once they exist, ImportFiles removes the IMPORT_ files and
 * QTemporaryDir removes the unpacked folder on every return, and counts_ and present_ stay zero
 * unless the inserts succeed.
 */
#include "admin/MergeOperation.h"

#include "admin/ArchiveCheck.h"
#include "admin/ArchiveEntries.h"
#include "admin/ArchiveTexts.h"
#include "admin/ArchiveWorkFolders.h"
#include "base/Prompter.h"
#include "db/ArchiveTableFile.h"
#include "db/Database.h"
#include "db/DatabaseLock.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace varnek::admin {

using Outcome = ArchiveResult::Outcome;
using Button = Prompter::Button;

namespace {

// Only these three tables are renamed to IMPORT_ names here.
constexpr db::Table kMerged[] = {db::Table::Surge2, db::Table::LCData, db::Table::TotalLeakage};

// Removes the IMPORT_ files however the merge ends.
class ImportFiles {
public:
    explicit ImportFiles(const QDir& dir) {
        for (db::Table t : kMerged) paths_ << dir.filePath(db::MergeInserts::importFileName(entryName(t)));
    }
    // Clearing in the destructor covers each early return after the renames.
    ~ImportFiles() { clear(); }
    ImportFiles(const ImportFiles&) = delete;
    ImportFiles& operator=(const ImportFiles&) = delete;

    void clear() const {
        for (const QString& p : paths_) {
            QFile::remove(p);
            QFile::remove(p + QStringLiteral("-journal"));
        }
    }
    // clear ignores removals that fail, so this tells whether an IMPORT_ file survived.
    bool cleared() const {
        for (const QString& p : paths_)
            if (QFileInfo::exists(p)) return false;
        return true;
    }

private:
    QStringList paths_;
};

}  // namespace

ArchiveResult MergeOperation::run(const QString& archivePath, Prompter& prompter, const ArchiveProgress& progress) const {
    counts_ = {};
    present_ = 0;
    // A file that is no archive of ours is refused before the question, not after it.
    if (const QString problem = ArchiveCheck::glance(archivePath); !problem.isEmpty()) {
        const QString text = texts::withReason(texts::kMergeErroneous, problem);
        prompter.error(text);
        return {Outcome::Refused, text, {}};
    }
    if (prompter.ask(Prompter::Kind::Confirmation, texts::kMergeQuestion, {Button::Ok, Button::Cancel}) != Button::Ok)
        return {Outcome::Cancelled, {}, {}};
    const auto fail = [&](Outcome outcome, const QString& text) {
        prompter.error(text);
        return ArchiveResult{outcome, text, {}};
    };

    const ProgressSpan whole(progress);
    whole.report(0);
    // No other change runs beside the merge, from its unpacking to its last insert.
    std::unique_ptr<db::DatabaseLock> writer;
    try {
        // The local tables and their indexes exist before anything is inserted into them.
        const auto db = db::Database::open(lcmdataDir_);
        try {
            writer = db->lockForWriting(QStringLiteral("merge"));
        } catch (const db::DbError& e) {
            // An error taking the lock counts as a refusal; an error opening the database counts
            // as a failure.
            return fail(Outcome::Refused, e.text());
        }
    } catch (const db::DbError& e) {
        return fail(Outcome::Failed, e.text());
    }
    const QDir dir(lcmdataDir_);
    ArchiveWorkFolders::removeLeftovers(dir);
    QTemporaryDir unpacked(ArchiveWorkFolders::pattern(dir, QStringLiteral("merge")));
    if (!unpacked.isValid()) return fail(Outcome::Failed, texts::withReason(texts::kMergeFileError, unpacked.errorString()));
    // Unpacking takes the first 45% of the progress, and the inserts take the rest.
    const QString problem = ArchiveCheck::unpack(archivePath, unpacked.path(), ArchiveCheck::Depth::Structure, whole.part(0, 0.45));
    if (!problem.isEmpty()) {
        // A short disk turns the refusal into a file error, with the archive's problem below it.
        if (const QString shortage = ArchiveWorkFolders::spaceShortage(dir, archivePath); !shortage.isEmpty())
            return fail(Outcome::Failed, texts::withReason(texts::kMergeFileError, shortage + QLatin1Char('\n') + problem));
        return fail(Outcome::Refused, texts::withReason(texts::kMergeErroneous, problem));
    }

    // The archive's rows of each merged table, to tell how many of them were present already.
    std::int64_t offered = 0;
    try {
        for (db::Table t : kMerged) offered += db::ArchiveTableFile(QDir(unpacked.path()).filePath(entryName(t)), t).rowCount();
    } catch (const db::DbError& e) {
        return fail(Outcome::Failed, texts::withReason(texts::kMergeFileError, e.text()));
    }

    ImportFiles importFiles(dir);
    // Rename does not replace an existing file, so any older IMPORT_ file is removed first.
    importFiles.clear();
    if (!importFiles.cleared())
        return fail(Outcome::Failed, texts::withReason(texts::kMergeFileError, QStringLiteral("An older IMPORT_ file cannot be removed.")));
    for (db::Table t : kMerged) {
        const QString name = entryName(t);
        if (!QFile::rename(QDir(unpacked.path()).filePath(name), dir.filePath(db::MergeInserts::importFileName(name))))
            return fail(Outcome::Failed, texts::withReason(texts::kMergeFileError,
                                                           QStringLiteral("%1 cannot be put in place.").arg(name)));
    }

    try {
        db::MergeInserts inserts(lcmdataDir_, mergeEntryNames());
        counts_ = inserts.run(whole.part(0.45, 1));
    } catch (const db::DbError& e) {
        return fail(Outcome::Failed, e.text());
    }
    whole.report(1);
    // Whatever the archive offered and was not added was present: 100 offered rows with 10 surges,
    // 20 resistive and 30 total readings added give 40.
    present_ = offered - counts_.surges - counts_.resistive - counts_.total;
    // Success is news, as export's count of files is.
    const QString told = texts::merged(counts_.resistive, counts_.total, counts_.surges, present_);
    prompter.inform(told);
    return {Outcome::Done, told, {}};
}

}  // namespace varnek::admin
