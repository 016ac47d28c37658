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

#include "admin/ExportOperation.h"
#include "admin/MergeOperation.h"
#include "analysis/ArresterLists.h"
#include "analysis/FleetEvaluation.h"
#include "analysis/LeakageHistory.h"
#include "app/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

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

void BM_FleetEvaluation(benchmark::State& state) {
    if (!ready(state)) return;
    Connection c(state);
    const QDate asOf = lastDay(c.current());
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto fleet = analysis::evaluateFleet(c.before(state), asOf, analysis::FleetSettings{});
        rows = fleet.size();
        benchmark::DoNotOptimize(fleet.data());
    }
    state.counters["sensors"] = static_cast<double>(rows);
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

}  // namespace

BENCHMARK(BM_FleetEvaluation)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SensorsCommand)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_HistoryRead)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_StationList)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Merge30)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
