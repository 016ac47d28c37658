// The archive check that import and merge run before they touch the database, and, for an archive
// that passes it, the import or merge itself.
//
//   byte      bit 0 structured: the rest holds the entries' contents, zipped here (below);
//                   else the rest is the zip file itself
//             bit 1 the check reads every page (import's depth) instead of the structure (merge's)
//             bit 2 an archive that passes is imported; bit 3 merged
//             bit 4 structured or rows: one more entry, named by a text that comes first
//             bit 5 rows: the rest holds rows of any values, stored by the program's own tables
//                   and archived from there (overrides bit 0); such an archive must pass
//   structured: the contents of lcdata.DB, surge2.DB, surge2last.DB, arrester.DB,
//             TotalLeakage.DB, lcdata.MB, arrester.PX, arrester.VAL in this order, separated by
//             kArchiveEntrySeparator; a companion that is empty or missing is made from its table,
//             so an archive can pass with any table contents
//   rows:     repeated [table byte (modulo 5, archive order), one value per field (FuzzInput::anyValue)];
//             rows that the tables or the field rules (db::FieldRules) refuse are left out

#include "ArchiveFuzz.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "FuzzWorkspace.h"
#include "admin/ArchiveCheck.h"
#include "admin/ArchiveCompanions.h"
#include "admin/ArchiveEntries.h"
#include "admin/ArchiveError.h"
#include "db/ArchiveTableFile.h"
#include "admin/ArchiveWriter.h"
#include "admin/ImportOperation.h"
#include "db/ReadingSources.h"
#include "admin/MergeOperation.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/FieldRules.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace varnek::fuzz {

namespace {

using admin::ArchiveResult;
using Outcome = ArchiveResult::Outcome;

const QDateTime kPcTime(QDate(2025, 1, 2), QTime(3, 4, 5));

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QList<QByteArray> splitEntries(const QByteArray& rest) {
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() < 7) {
        const qsizetype at = rest.indexOf(kArchiveEntrySeparator, from);
        if (at < 0) break;
        parts << rest.mid(from, at - from);
        from = at + kArchiveEntrySeparator.size();
    }
    parts << rest.mid(from);
    return parts;
}

// A companion made from the table file beside it; empty when the file is no table.
QByteArray madeCompanion(const QString& name, const QDir& dir) {
    try {
        if (name == admin::kBlobCompanion) {
            const db::ArchiveTableFile lcdata(dir.filePath(admin::entryName(db::Table::LCData)), db::Table::LCData);
            return admin::ArchiveCompanions::blobCompanion(lcdata, {});
        }
        const db::ArchiveTableFile arrester(dir.filePath(admin::entryName(db::Table::Arrester)), db::Table::Arrester);
        return name == admin::kIndexCompanion ? admin::ArchiveCompanions::indexCompanion(arrester)
                                              : admin::ArchiveCompanions::rulesCompanion(arrester);
    } catch (const db::DbError&) {
        return {};
    }
}

// Zips the eight entries found in `entries` (a companion that is empty or missing made from its
// table there), and one more under `extraName` when it is not null; false when the zip library
// refused (a name it cannot store).
bool zipEntries(const QDir& entries, const QString& extraName, const QString& zipPath) {
    std::vector<admin::ArchiveWriter::File> files;
    for (const admin::ArchiveEntry& e : admin::archiveEntries()) {
        const QString name = QString::fromLatin1(e.name);
        const QString path = entries.filePath(name);
        if (!e.table && QFileInfo(path).size() == 0) FUZZ_CHECK(writeFile(path, madeCompanion(name, entries)));
        files.push_back({path, name});
    }
    if (!extraName.isNull()) {
        const QString path = entries.filePath(QStringLiteral("extra"));
        FUZZ_CHECK(writeFile(path, QByteArrayLiteral("extra")));
        files.push_back({path, extraName});
    }
    try {
        admin::ArchiveWriter::write(zipPath, files, {});
        return true;
    } catch (const admin::ArchiveError&) {
        return false;
    }
}

void writeStructuredEntries(FuzzInput& in, const QDir& entries) {
    const QList<QByteArray> parts = splitEntries(toByteArray(in.rest()));
    int i = 0;
    for (const admin::ArchiveEntry& e : admin::archiveEntries())
        FUZZ_CHECK(writeFile(entries.filePath(QString::fromLatin1(e.name)), parts.value(i++)));
}

// The program's own tables holding the input's rows; a row the tables refuse (a check) is left out.
void writeRowEntries(FuzzInput& in, const QDir& work, const QDir& entries) {
    const QString lcmdata = work.filePath(QStringLiteral("rows"));
    {
        const auto db = db::Database::open(lcmdata);
        for (int row = 0; row < 64 && !in.empty(); ++row) {
            const db::Table t = admin::archivedTables()[in.u8() % admin::archivedTables().size()];
            const QStringList fields = db::fieldNames(t);
            QStringList places;
            for (int i = 1; i <= fields.size(); ++i) places << QStringLiteral("?%1").arg(i);
            db::Statement insert = db->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(QString::fromLatin1(db::tableInfo(t).sqlName),
                                                        fields.join(QLatin1Char(',')), places.join(QLatin1Char(','))));
            for (int i = 0; i < fields.size(); ++i)
                insert.bindVariant(i + 1, in.anyValue([&] { return QVariant::fromValue<qlonglong>(in.u8()); }));
            try {
                insert.run();
            } catch (const db::DbError&) {
            }
        }
        // The tables take values of any kind; an import takes only what the program can store.
        for (db::Table t : admin::archivedTables()) {
            const QString name = QString::fromLatin1(db::tableInfo(t).sqlName);
            std::vector<std::int64_t> refused;
            db::Statement all = db->prepare(QStringLiteral("SELECT %1, rowid FROM %2").arg(db::fieldNames(t).join(QLatin1Char(',')), name));
            const int fields = int(db::fieldNames(t).size());
            while (all.step()) {
                for (int i = 0; i < fields; ++i) {
                    if (db::FieldRules::problem(t, i, sqlite3_column_value(all.handle(), i)).isEmpty()) continue;
                    refused.push_back(all.integer(fields));
                    break;
                }
            }
            for (std::int64_t rowid : refused)
                db->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(name)).bind(1, rowid).run();
        }
    }
    for (db::Table t : admin::archivedTables())
        FUZZ_CHECK(QFile::copy(QDir(lcmdata).filePath(QString::fromLatin1(db::tableInfo(t).fileName)),
                               entries.filePath(admin::entryName(t))));
}

using Counts = std::map<db::Table, std::int64_t>;

Counts countRows(const QString& lcmdataDir) {
    const auto db = db::Database::open(lcmdataDir);
    Counts counts;
    for (db::Table t : admin::archivedTables()) counts[t] = db->count(t);
    return counts;
}

// A database with a row in each archived table, for the import to replace and the merge to add to.
void makeLocalDatabase(const QString& dir) {
    QDir(dir).removeRecursively();
    const auto db = db::Database::open(dir);
    db->exec(QStringLiteral(
        "INSERT INTO ARRESTER (ID, STATION, POS, PHASE, STAPOSPHA, TYPE, MODE, FREQUENCY, SYSVOLTAGE, RATVOLTAGE) "
        "VALUES (10500001, 'Oslo', 'L12', 'S', 'Osl_L12_S__', 'VX-24', 3, 50, 110, 100)"));
    db->exec(QStringLiteral("INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended) "
                            "VALUES (10500001, '2024-06-15 10:30:05', 25, 108, 50, 45, 600)"));
    db->exec(QStringLiteral("INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent) "
                            "VALUES (10500001, '2024-06-15 10:30:05', 25, 1.2)"));
    db->exec(QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) "
                            "VALUES (10500001, '2024-05-01 14:30:00', 1000, 42)"));
    db->exec(QStringLiteral("INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (10500001, '2024-05-01 14:30:00', 42)"));
}

// Archived rows that no merge can find again locally: a NULL never equals anything.
std::int64_t rowsWithoutKey(const QDir& unpacked, db::Table t) {
    const db::ArchiveTableFile file(unpacked.filePath(admin::entryName(t)), t);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MyDate IS NULL OR Arrester IS NULL").arg(file.sqlName());
    if (t == db::Table::Surge2) sql += QStringLiteral(" OR SeqNr IS NULL");
    db::Statement count(file.handle(), sql);
    FUZZ_CHECK(count.step());
    return count.integer(0);
}

void checkMerge(const QString& zipPath, const QString& lcmdataDir, const QDir& unpacked, bool again) {
    makeLocalDatabase(lcmdataDir);
    const Counts before = countRows(lcmdataDir);
    ScriptedPrompter prompter;
    const admin::MergeOperation merge(lcmdataDir);
    const ArchiveResult r = merge.run(zipPath, prompter);
    trace("merge: " + std::to_string(int(r.outcome)) + " " + r.message.toStdString());
    FUZZ_CHECK_MSG(r.outcome != Outcome::Refused, "merge refused an archive that passed: " + r.message.toStdString());
    Counts expected = before;
    if (r.done()) {
        expected[db::Table::Surge2] += merge.counts().surges;
        expected[db::Table::LCData] += merge.counts().resistive;
        expected[db::Table::TotalLeakage] += merge.counts().total;
    }
    FUZZ_CHECK_MSG(countRows(lcmdataDir) == expected, "merge left a part: " + r.message.toStdString());
    for (const QString& name : QDir(lcmdataDir).entryList(QDir::Files | QDir::Hidden))
        FUZZ_CHECK_MSG(!name.startsWith(QStringLiteral("IMPORT_")), "merge left " + name.toStdString());
    if (!again || !r.done()) return;
    // The same archive merged once more finds everything present but what has no key.
    const ArchiveResult second = merge.run(zipPath, prompter);
    FUZZ_CHECK(second.done());
    FUZZ_CHECK(merge.counts().surges == rowsWithoutKey(unpacked, db::Table::Surge2));
    FUZZ_CHECK(merge.counts().resistive == rowsWithoutKey(unpacked, db::Table::LCData));
    FUZZ_CHECK(merge.counts().total == rowsWithoutKey(unpacked, db::Table::TotalLeakage));
}

void checkImport(const QString& zipPath, const QString& lcmdataDir, const QDir& unpacked, bool checkedEveryPage) {
    makeLocalDatabase(lcmdataDir);
    const Counts before = countRows(lcmdataDir);
    ScriptedPrompter prompter;
    const admin::ImportOperation import(lcmdataDir, [] { return kPcTime; });
    // The record of which maker data evaluated the readings is backed up with them when there is one.
    const bool hadSources = QFileInfo::exists(QDir(lcmdataDir).filePath(QString::fromLatin1(db::ReadingSources::kFileName)));
    const ArchiveResult r = import.run(zipPath, prompter);
    trace("import: " + std::to_string(int(r.outcome)) + " " + r.message.toStdString());
    if (checkedEveryPage) FUZZ_CHECK_MSG(r.outcome != Outcome::Refused, "import refused an archive that passed");
    if (r.done()) {
        Counts archived;
        for (db::Table t : admin::archivedTables()) {
            const db::ArchiveTableFile file(unpacked.filePath(admin::entryName(t)), t);
            db::Statement count(file.handle(), QStringLiteral("SELECT COUNT(*) FROM ") + file.sqlName());
            FUZZ_CHECK(count.step());
            archived[t] = count.integer(0);
        }
        FUZZ_CHECK_MSG(countRows(lcmdataDir) == archived, "the import is not the archive's database");
        FUZZ_CHECK(r.files.size() == qsizetype(admin::archivedTables().size()) + (hadSources ? 1 : 0));
        for (const QString& backup : r.files) FUZZ_CHECK(QFileInfo::exists(backup));
    } else {
        FUZZ_CHECK_MSG(countRows(lcmdataDir) == before, "a failed import changed the database");
        FUZZ_CHECK(QDir(lcmdataDir).entryList({QStringLiteral("*.BAK")}, QDir::Files).isEmpty());
    }
}

}  // namespace

int archive(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.u8();
    FuzzWorkspace& ws = FuzzWorkspace::instance();
    QTemporaryDir work(ws.path(QStringLiteral("archive-XXXXXX")));
    FUZZ_CHECK(work.isValid());
    const QDir dir(work.path());
    const QString zipPath = dir.filePath(QStringLiteral("archive.zip"));
    FUZZ_CHECK(dir.mkdir(QStringLiteral("entries")) && dir.mkdir(QStringLiteral("unpacked")));
    const QDir entries(dir.filePath(QStringLiteral("entries")));

    const bool rows = flags & 32;
    if (rows || (flags & 1)) {
        const QString extraName = (flags & 16) ? in.text(24) : QString();
        if (rows)
            writeRowEntries(in, dir, entries);
        else
            writeStructuredEntries(in, entries);
        if (!zipEntries(entries, extraName, zipPath)) return 0;
    } else {
        FUZZ_CHECK(writeFile(zipPath, toByteArray(in.rest())));
    }

    const bool everyPage = flags & 2;
    const QDir unpacked(dir.filePath(QStringLiteral("unpacked")));
    const QString problem =
        admin::ArchiveCheck::unpack(zipPath, unpacked.path(),
                                    everyPage ? admin::ArchiveCheck::Depth::EveryPage : admin::ArchiveCheck::Depth::Structure, {});
    trace("archive check: " + (problem.isEmpty() ? std::string("passed") : problem.toStdString()));
    // What the program's own tables hold is an archive it must take back, whatever the values its
    // field rules allow.
    if (rows && !(flags & 16)) FUZZ_CHECK_MSG(problem.isEmpty(), "an archive of the program's own tables was refused: " + problem.toStdString());
    if (!problem.isEmpty()) return 0;
    // Nothing but the eight entries is unpacked.
    FUZZ_CHECK(unpacked.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() ==
               qsizetype(admin::archiveEntries().size()) - 3);

    const QString lcmdataDir = dir.filePath(QStringLiteral("lcmdata"));
    try {
        if (flags & 4) checkImport(zipPath, lcmdataDir, unpacked, everyPage);
        if (flags & 8) checkMerge(zipPath, lcmdataDir, unpacked, rows);
    } catch (const db::DbError& e) {
        FUZZ_CHECK_MSG(false, "engine error " + e.text().toStdString());
    }
    return 0;
}

}  // namespace varnek::fuzz
