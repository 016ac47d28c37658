// The program at the scale of a utility: 10,000 sensors with twenty years of monthly readings.
// Make the database once (about a minute and 1.6 GB), then run by hand:
//
//   varnek-demo utility /tmp/utility
//   VARNEK_UTILITY_DIR=/tmp/utility fleet_utility_bench
//
// Every measurement runs warm (table files in the OS cache) and cold (evicted with
// posix_fadvise(DONTNEED) before each iteration, the connection opened afresh). The merge adds a
// field PC's campaign of 30 sensors to the database on each iteration, so the database grows by
// 30 readings of each kind per iteration.
#include "Cli.h"

#include "admin/ArchiveEntries.h"
#include "admin/ArchiveWriter.h"
#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"
#include "admin/SensorRecordRules.h"
#include "analysis/ArresterLists.h"
#include "analysis/FleetEvaluation.h"
#include "analysis/LeakageHistory.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using namespace varnek;

namespace {

QString dataDir() { return QString::fromLocal8Bit(qgetenv("VARNEK_UTILITY_DIR")); }
QString lcmdata() { return QDir(dataDir()).filePath(QStringLiteral("lcmdata")); }

void evict() {
    const QDir dir(lcmdata());
    for (const QString& name : dir.entryList(QDir::Files)) {
        const int fd = ::open(dir.filePath(name).toLocal8Bit().constData(), O_RDONLY);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

bool ready(benchmark::State& state) {
    if (dataDir().isEmpty() || !QDir(lcmdata()).exists()) {
        state.SkipWithError("set VARNEK_UTILITY_DIR to a directory made by varnek-demo utility");
        return false;
    }
    return true;
}

// The connection for one iteration: kept while warm, opened afresh on evicted files while cold.
class Connection {
public:
    explicit Connection(benchmark::State& state) : cold_(state.range(0) != 0) { db_ = db::Database::open(lcmdata()); }
    const db::Database& before(benchmark::State& state) {
        if (cold_) {
            state.PauseTiming();
            db_.reset();
            evict();
            db_ = db::Database::open(lcmdata());
            state.ResumeTiming();
        }
        return *db_;
    }
    // Outside the timed loop.
    const db::Database& current() const { return *db_; }

private:
    bool cold_;
    std::unique_ptr<db::Database> db_;
};

QDate lastDay(const db::Database& db) {
    db::Statement s = db.prepare(QStringLiteral("SELECT MAX(MyDate) FROM LCDATA WHERE Arrester = "
                                                "(SELECT MIN(ID) FROM ARRESTER)"));
    s.step();
    return db::fromDbText(s.text(0)).date().addDays(3);
}

// Seconds to read every table file once, from the start to the end, out of a cold cache: what
// the disk gives at best, the yardstick of a cold evaluation.
double readTableFilesCold() {
    evict();
    QElapsedTimer clock;
    clock.start();
    const QDir dir(lcmdata());
    std::vector<char> buffer(1 << 20);
    for (const QString& name : dir.entryList({QStringLiteral("*.DB")}, QDir::Files)) {
        const int fd = ::open(dir.filePath(name).toLocal8Bit().constData(), O_RDONLY);
        if (fd < 0) continue;
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

void BM_FleetEvaluation(benchmark::State& state) {
    if (!ready(state)) return;
    Connection c(state);
    const QDate asOf = lastDay(c.current());
    std::size_t rows = 0;
    double evaluating = 0;
    for (auto _ : state) {
        const db::Database& db = c.before(state);
        QElapsedTimer clock;
        clock.start();
        const auto fleet = analysis::evaluateFleet(db, asOf, analysis::FleetSettings{});
        evaluating += double(clock.nsecsElapsed()) / 1e9;
        rows = fleet.size();
        benchmark::DoNotOptimize(fleet.data());
    }
    state.counters["sensors"] = static_cast<double>(rows);
    if (state.range(0) != 0) {
        const double read = readTableFilesCold();
        state.counters["read_files_s"] = read;
        state.counters["per_read"] = evaluating / double(state.iterations()) / read;
    }
}

// The whole command as a user runs it, opening the database included.
void BM_SensorsCommand(benchmark::State& state) {
    if (!ready(state)) return;
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            evict();
            state.ResumeTiming();
        }
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        if (cli::runCli({QStringLiteral("--data-dir"), dataDir(), QStringLiteral("sensors")}, dataDir(), o, e) != 0)
            state.SkipWithError("sensors failed");
        o.flush();
        benchmark::DoNotOptimize(out.size());
    }
}

// One sensor's shown history of both kinds, a different sensor each iteration.
void BM_HistoryRead(benchmark::State& state) {
    if (!ready(state)) return;
    Connection c(state);
    std::vector<db::ArresterRecord> sensors = db::ArresterTable(c.current()).all();
    std::size_t next = 0;
    std::size_t readings = 0;
    for (auto _ : state) {
        const db::Database& db = c.before(state);
        const db::ArresterRecord& s = sensors[(next += 997) % sensors.size()];
        const auto resistive = analysis::loadResistiveHistory(db, s.id, s.updated);
        const auto total = analysis::loadTotalHistory(db, s.id, s.updated);
        readings = resistive.size() + total.size();
    }
    state.counters["readings"] = static_cast<double>(readings);
}

void BM_StationList(benchmark::State& state) {
    if (!ready(state)) return;
    Connection c(state);
    for (auto _ : state) {
        const QStringList stations = analysis::ArresterLists(c.before(state)).stations();
        benchmark::DoNotOptimize(stations.size());
    }
}

// A field PC's archive: one new campaign of the first 30 sensors, a month after the last one
// merged, with their surges.
QString campaignArchive(const QString& work, const std::vector<db::ArresterRecord>& sensors, int campaign,
                        const QDate& after) {
    const QString dir = QDir(work).filePath(QStringLiteral("field%1").arg(campaign));
    {
        auto db = db::Database::open(dir);
        db::Transaction t(*db);
        db::ArresterTable table(*db);
        const QDate day = after.addMonths(campaign + 1);
        QByteArray blob(400, '\x11');
        for (std::size_t i = 0; i < 30; ++i) {
            table.insert(sensors[i]);
            const QDateTime when(day, QTime(9, 0).addSecs(static_cast<int>(i) * 240));
            db::Statement r = db->prepare(QStringLiteral(
                "INSERT INTO LCDATA VALUES (?1, ?2, 21, 77, 40.5, 42.0, 310, 'campaign', ?3)"));
            r.bind(1, sensors[i].id).bind(2, when).bind(3, blob);
            r.run();
            db::Statement tl = db->prepare(QStringLiteral("INSERT INTO TOTALLEAKAGE VALUES (?1, ?2, 21, 0.9, '')"));
            tl.bind(1, sensors[i].id).bind(2, when);
            tl.run();
            db::Statement sg = db->prepare(QStringLiteral("INSERT INTO SURGE2 VALUES (?1, ?2, 100, ?3)"));
            sg.bind(1, sensors[i].id).bind(2, when.addDays(-5)).bind(3, 9000 + campaign);
            sg.run();
        }
        t.commit();
    }
    const QString archive = QDir(work).filePath(QStringLiteral("field%1.zip").arg(campaign));
    ScriptedPrompter prompter;
    if (!admin::ExportOperation(dir).run(archive, prompter).done()) return {};
    return archive;
}

void BM_Merge30(benchmark::State& state) {
    if (!ready(state)) return;
    const bool cold = state.range(0) != 0;
    QTemporaryDir work;
    std::vector<db::ArresterRecord> sensors;
    QDate after;
    {
        auto db = db::Database::open(lcmdata());
        sensors = db::ArresterTable(*db).all();
        db::Statement s = db->prepare(QStringLiteral("SELECT MAX(MyDate) FROM LCDATA"));
        s.step();
        after = db::fromDbText(s.text(0)).date();
    }
    int campaign = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString archive = campaignArchive(work.path(), sensors, campaign++, after);
        if (cold) evict();
        state.ResumeTiming();
        ScriptedPrompter prompter({Prompter::Button::Ok});
        admin::MergeOperation merge(lcmdata());
        if (archive.isEmpty() || !merge.run(archive, prompter).done()) state.SkipWithError("merge failed");
        benchmark::DoNotOptimize(merge.counts());
    }
}


// What a progress bar is told during one export or import: when each fraction arrived.
class ProgressLog {
public:
    ProgressLog() { clock_.start(); }
    admin::ArchiveProgress callback() {
        return [this](double fraction) { reports_.emplace_back(double(clock_.nsecsElapsed()) / 1e9, fraction); };
    }
    // The largest step of the bar in one report (a bar that jumps at the end shows ~1).
    double largestStep() const {
        double last = 0, step = 0;
        for (const auto& [t, f] : reports_) {
            step = std::max(step, f - last);
            last = std::max(last, f);
        }
        return step;
    }
    // The longest time the bar stood still, from one advance to the next.
    double longestStill() const {
        double last = 0, since = 0, still = 0;
        for (const auto& [t, f] : reports_)
            if (f > last) {
                still = std::max(still, t - since);
                since = t;
                last = f;
            }
        return std::max(still, reports_.empty() ? 0.0 : reports_.back().first - since);
    }
    // Seconds until the bar first reached `fraction`.
    double reached(double fraction) const {
        for (const auto& [t, f] : reports_)
            if (f >= fraction - 1e-9) return t;
        return -1;
    }
    void count(benchmark::State& state) const {
        state.counters["bar_largest_step"] = largestStep();
        state.counters["bar_still_s"] = longestStill();
        state.counters["bar_reports"] = double(reports_.size());
    }

private:
    QElapsedTimer clock_;
    std::vector<std::pair<double, double>> reports_;
};

// The gigabytes the run before wrote are on the disk before the next run starts, so that one does
// not pay for their write-back.
void settle() { ::sync(); }

QString scratchRoot() {
    const QString root = qEnvironmentVariable("VARNEK_BENCH_SCRATCH", QDir::tempPath());
    return QDir(root).filePath(QStringLiteral("varnek-utility-XXXXXX"));
}

// The yardstick of export and import: the archived tables copied by the engine (VACUUM INTO)
// and the copies compressed into a zip at the archive's level, nothing else.
void BM_CopyAndCompress(benchmark::State& state) {
    if (!ready(state)) return;
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work(scratchRoot());
        settle();
        if (cold) evict();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        std::vector<admin::ArchiveWriter::File> files;
        {
            auto db = db::Database::open(lcmdata());
            for (db::Table t : admin::archivedTables()) {
                const QString name = admin::entryName(t);
                db::Statement vacuum = db->prepare(
                    QStringLiteral("VACUUM %1 INTO ?1").arg(QString::fromLatin1(db::tableInfo(t).schemaName)));
                vacuum.bind(1, QDir(work.path()).filePath(name));
                vacuum.run();
                files.push_back({QDir(work.path()).filePath(name), name});
            }
        }
        state.counters["copy_s"] = double(clock.nsecsElapsed()) / 1e9;
        admin::ArchiveWriter::write(QDir(work.path()).filePath(QStringLiteral("plain.zip")), files, {});
        state.counters["compress_s"] = double(clock.nsecsElapsed()) / 1e9 - state.counters["copy_s"];
        state.PauseTiming();
        work.remove();
        state.ResumeTiming();
    }
}

// The export as the Database menu runs it, with the bar's reports; the archive is kept for the
// import below.
QString& exportedArchive() {
    static QString path;
    return path;
}

void BM_Export(benchmark::State& state) {
    if (!ready(state)) return;
    const bool cold = state.range(0) != 0;
    static QTemporaryDir keep(scratchRoot());
    const QString archive = QDir(keep.path()).filePath(QStringLiteral("utility.zip"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive);
        settle();
        if (cold) evict();
        state.ResumeTiming();
        ProgressLog log;
        ScriptedPrompter prompter({Prompter::Button::Ok});
        if (!admin::ExportOperation(lcmdata()).run(archive, prompter, log.callback()).done())
            state.SkipWithError("export failed");
        log.count(state);
        state.counters["copy_s"] = log.reached(0.4);
        state.counters["companions_s"] = log.reached(0.5) - log.reached(0.4);
        state.counters["zip_s"] = log.reached(1) - log.reached(0.5);
    }
    exportedArchive() = archive;
}

// The import of that archive into an empty directory (no backups to keep).
void BM_Import(benchmark::State& state) {
    if (!ready(state)) return;
    if (exportedArchive().isEmpty() || !QFileInfo::exists(exportedArchive())) {
        state.SkipWithError("run BM_Export first (same process)");
        return;
    }
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work(scratchRoot());
        settle();
        if (cold) {
            const int fd = ::open(exportedArchive().toLocal8Bit().constData(), O_RDONLY);
            if (fd >= 0) {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
        state.ResumeTiming();
        ProgressLog log;
        ScriptedPrompter prompter({Prompter::Button::Ok});
        if (!admin::ImportOperation(work.path(), systemClock()).run(exportedArchive(), prompter, log.callback()).done())
            state.SkipWithError("import failed");
        log.count(state);
        state.PauseTiming();
        work.remove();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_FleetEvaluation)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SensorsCommand)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_HistoryRead)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_StationList)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Merge30)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Minutes each on a 1.6 GB database: one iteration, warm only unless asked with a filter.
BENCHMARK(BM_CopyAndCompress)->ArgName("cold")->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Export)->ArgName("cold")->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Import)->ArgName("cold")->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
