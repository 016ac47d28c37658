// Merge of a large archive: 100,000 resistive readings with their waveform blobs, 100,000 total
// readings and 200,000 surges, half of them already in a local database of the same size.
// The whole merge (unpacking, checking the archive, the inserts in one transaction) against
// the three plain INSERT ... WHERE NOT EXISTS statements run through the sqlite3 C API on the
// same files, already in place.
#include "admin/ArchiveCheck.h"
#include "admin/ArchiveEntries.h"
#include "admin/ExportOperation.h"
#include "db/MergeInserts.h"
#include "admin/MergeOperation.h"
#include "base/Prompter.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

using namespace varnek;

namespace {

// Each source database gets this many rows in LCDATA and in TOTALLEAKAGE, with kSurges rows in
// SURGE2.
constexpr int kReadings = 100000;
constexpr int kSurges = 200000;
// Rows cycle over this many sensors, IDs 10200000 to 10200199, and the same IDs fill ARRESTER.
constexpr int kSensors = 200;

// Every run of kSensors consecutive indices shares one time, and the runs lie minutesApart apart,
// so index and sensor together give each sensor a distinct time; index 450 with 60 minutes is
// group 2, 2020-01-01 02:00:00, and with 7 minutes it is 00:14:00.
QString dbText(int index, int minutesApart) {
    return QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(qint64(index / kSensors) * 60 * minutesApart)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Rows numbered [first, first + count): row i belongs to sensor i % kSensors; its date follows
// from i / kSensors. Two databases filled from overlapping ranges share exactly those rows.
void fill(const QString& dir, int first) {
    auto db = db::Database::open(dir);
    // All rows go in under one transaction that is committed at the end, rather than each of the
    // half million inserts committing on its own.
    db::Transaction tx(*db);
    // All 400 bytes are written for each reading before it is bound, as 100 little-endian floats
    // that vary with the row.
    QByteArray blob(400, Qt::Uninitialized);
    auto reading = db->prepare(QStringLiteral("INSERT INTO LCDATA VALUES (?1, ?2, 20, 130, ?3, ?4, 310, '', ?5)"));
    auto total = db->prepare(QStringLiteral("INSERT INTO TOTALLEAKAGE VALUES (?1, ?2, 20, ?3, '')"));
    // The local database takes rows 0 to 99,999 and the remote one takes rows 50,000 to 149,999,
    // so the 50,000 shared rows get the same sensor and time in both.
    for (int i = first; i < first + kReadings; ++i) {
        for (int k = 0; k < 100; ++k) qToLittleEndian<float>(float(i % 977) + float(k) * 0.37f, blob.data() + 4 * k);
        // Each statement is prepared once and reset before the next row's values are bound.
        reading.reset();
        reading.bind(1, 10200000 + i % kSensors).bind(2, dbText(i, 60)).bind(3, 40.0 + i % 50).bind(4, 45.0 + i % 50).bind(5, blob);
        reading.run();
        total.reset();
        total.bind(1, 10200000 + i % kSensors).bind(2, dbText(i, 60)).bind(3, 0.5 + (i % 30) * 0.1);
        total.run();
    }
    auto surge = db->prepare(QStringLiteral("INSERT INTO SURGE2 VALUES (?1, ?2, ?3, ?4)"));
    // Surges start at twice first, so with twice as many surges the remote range (100,000 to
    // 299,999) overlaps exactly half of the local one.
    for (int i = 2 * first; i < 2 * first + kSurges; ++i) {
        surge.reset();
        // The sequence number is the time group, at most 1,499 here, so the modulo never wraps and
        // shared surges match on sensor, time and number.
        surge.bind(1, 10200000 + i % kSensors).bind(2, dbText(i, 7)).bind(3, 100).bind(4, (i / kSensors) % 10000);
        surge.run();
    }
    // Both databases get the same 200 ARRESTER rows.
    auto sensor = db->prepare(QStringLiteral("INSERT INTO ARRESTER (ID, STATION, POS, PHASE) VALUES (?1, 'S', 'T1', ?2)"));
    for (int s = 0; s < kSensors; ++s) {
        sensor.reset();
        sensor.bind(1, 10200000 + s).bind(2, QString::number(s));
        sensor.run();
    }
    tx.commit();
}

// Removing the target first means every timed run starts from the untouched local database; only
// plain files are copied, and a failed copy throws.
void copyDir(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) throw std::runtime_error("copy failed");
}

// Runs SQL and turns a failure into an exception that carries SQLite's message, or "?" when there
// is none; SQLite allocates that message, so it is released with sqlite3_free.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string text = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(text);
    }
}

// The local database, the archive, and the archive's tables ready as IMPORT_ tables.
struct Fixture {
    QTemporaryDir work;
    // Holds the database filled with the first half of the rows; every benchmark works on a fresh
    // copy of it.
    QString local = work.filePath(QStringLiteral("local"));
    QString archive = work.filePath(QStringLiteral("archive.zip"));
    QString imports = work.filePath(QStringLiteral("imports"));  // IMPORT_ files for the plain SQL
    QString placed = work.filePath(QStringLiteral("placed"));    // IMPORT_ files as the merge names them

    // Builds both databases, exports the remote one to the archive, then sets aside two copies of
    // each of the three data tables.
    Fixture() {
        fill(local, 0);
        const QString remote = work.filePath(QStringLiteral("remote"));
        fill(remote, kReadings / 2);
        ScriptedPrompter prompter;
        // A failed export throws, so no benchmark runs against a missing archive.
        if (!admin::ExportOperation(remote).run(archive, prompter).done()) throw std::runtime_error("export failed");
        QDir().mkpath(imports);
        QDir().mkpath(placed);
        const struct {
            db::Table table;
            const char* from;
            const char* to;
        } renames[] = {{db::Table::LCData, "LCDATA", "IMPORT_LCDATA"},
                       {db::Table::Surge2, "SURGE2", "IMPORT_SURGE2"},
                       {db::Table::TotalLeakage, "TOTALLEAKAGE", "IMPORT_TOTALLEAKAGE"}};
        for (const auto& r : renames) {
            const QString file = QString::fromLatin1(db::tableInfo(r.table).fileName);
            const QString importName = db::MergeInserts::importFileName(admin::entryName(r.table));
            // These copies keep their table names, because the merge's own inserts read them as
            // they are.
            QFile::copy(QDir(remote).filePath(file), QDir(placed).filePath(importName));
            // The plain statements name the imported tables IMPORT_LCDATA and so on.
            const QString path = QDir(imports).filePath(importName);
            QFile::copy(QDir(remote).filePath(file), path);
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            // Without the rename, the imported table would share its name with the local table,
            // and an unqualified name could reach only one of them.
            exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(r.from), QLatin1String(r.to)).toUtf8().constData());
            sqlite3_close(db);
        }
    }
};

// The fixture is built once, on the first benchmark's first call and before its timing loop, and
// is then shared by all four benchmarks.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Merge(benchmark::State& state) {
    Fixture& f = fixture();
    const QString dir = f.work.filePath(QStringLiteral("run"));
    for (auto _ : state) {
        // Restoring the local database is left out of the measured time, so only the merge is
        // timed.
        state.PauseTiming();
        copyDir(f.local, dir);
        state.ResumeTiming();
        // The scripted Ok answers the merge's question, so the merge goes ahead without anyone at
        // the screen.
        ScriptedPrompter prompter({Prompter::Button::Ok});
        admin::MergeOperation merge(dir);
        if (!merge.run(f.archive, prompter).done()) state.SkipWithError("merge failed");
        benchmark::DoNotOptimize(merge.counts());
    }
}

// Unpacking and checking the archive alone.
void BM_ArchiveCheck(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Each run gets a fresh directory; its removal at the end of the iteration falls inside
        // the measured time.
        QTemporaryDir into(f.work.filePath(QStringLiteral("check-XXXXXX")));
        // Structure is the depth that merge uses; an empty problem text means the archive passed.
        if (!admin::ArchiveCheck::unpack(f.archive, into.path(), admin::ArchiveCheck::Depth::Structure, {}).isEmpty()) state.SkipWithError("refused");
    }
}

// The inserts of the merge alone, on IMPORT_ files already in place.
void BM_MergeInserts(benchmark::State& state) {
    Fixture& f = fixture();
    const QString dir = f.work.filePath(QStringLiteral("run"));
    for (auto _ : state) {
        state.PauseTiming();
        copyDir(f.local, dir);
        // The IMPORT_ files, named as the merge names them, go beside the fresh copy while timing
        // is paused, so only the inserts are measured.
        for (const QString& name : QDir(f.placed).entryList(QDir::Files))
            QFile::copy(QDir(f.placed).filePath(name), QDir(dir).filePath(name));
        state.ResumeTiming();
        db::MergeInserts inserts(dir, admin::mergeEntryNames());
        benchmark::DoNotOptimize(inserts.run({}));
    }
}

void BM_PlainStatements(benchmark::State& state) {
    Fixture& f = fixture();
    const QString dir = f.work.filePath(QStringLiteral("run"));
    for (auto _ : state) {
        state.PauseTiming();
        copyDir(f.local, dir);
        for (const QString& name : QDir(f.imports).entryList(QDir::Files))
            QFile::copy(QDir(f.imports).filePath(name), QDir(dir).filePath(name));
        state.ResumeTiming();
        sqlite3* db = nullptr;
        // LCData.DB is the main schema and the other files are attached; SQLite resolves an
        // unqualified table name by searching main first, then the attached schemas in order.
        sqlite3_open(QDir(dir).filePath(QStringLiteral("LCData.DB")).toUtf8().constData(), &db);
        const std::pair<const char*, const char*> attached[] = {
            {"surge2.DB", "s2"}, {"TotalLeakage.DB", "tl"}, {"IMPORT_lcdata.DB", "il"},
            {"IMPORT_surge2.DB", "is2"}, {"IMPORT_TotalLeakage.DB", "itl"}};
        for (const auto& [file, schema] : attached) {
            const QByteArray sql = QStringLiteral("ATTACH '%1' AS %2")
                                       .arg(QDir(dir).filePath(QString::fromLatin1(file)), QString::fromLatin1(schema))
                                       .toUtf8();
            exec(db, sql.constData());
        }
        // With no explicit transaction, each of the three statements commits on its own. A row is
        // skipped when the local table already has its key: time, sensor and sequence number for
        // surges, and time and sensor for the others.
        exec(db, "INSERT INTO SURGE2 SELECT * FROM IMPORT_SURGE2 WHERE NOT EXISTS (SELECT * FROM SURGE2 WHERE "
                 "MYDATE=IMPORT_SURGE2.MYDATE AND ARRESTER=IMPORT_SURGE2.ARRESTER AND SEQNR=IMPORT_SURGE2.SEQNR);");
        exec(db, "INSERT INTO LCDATA SELECT * FROM IMPORT_LCDATA WHERE NOT EXISTS (SELECT * FROM LCDATA WHERE "
                 "MYDATE=IMPORT_LCDATA.MYDATE AND ARRESTER=IMPORT_LCDATA.ARRESTER);");
        exec(db, "INSERT INTO TOTALLEAKAGE SELECT * FROM IMPORT_TOTALLEAKAGE WHERE NOT EXISTS (SELECT * FROM TOTALLEAKAGE "
                 "WHERE MYDATE=IMPORT_TOTALLEAKAGE.MYDATE AND ARRESTER=IMPORT_TOTALLEAKAGE.ARRESTER);");
        sqlite3_close(db);
    }
}

}  // namespace

// Five fixed iterations are reported in milliseconds of wall-clock time, so waits on file I/O
// count too.
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ArchiveCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MergeInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainStatements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
