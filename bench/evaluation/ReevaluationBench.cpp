// Re-evaluating every resistive reading of a whole utility (10,000 sensors, 2.4 million readings)
// from its stored waveforms. Make the database once, then run by hand:
//
//   varnek-demo utility /tmp/utility
//   VARNEK_UTILITY_DIR=/tmp/utility evaluation_reevaluation_bench
//
// The generated readings have no recorded maker data version, so both runs take every reading
// (--all). The dry run reads and evaluates; the applied run also writes every reading's version
// (and its values where they change) in one transaction, after copying the table file as its
// backup. Before each run the versions are forgotten again, untimed. "peak_rss_mb" is the
// process's peak resident memory after the run: it stays at a slice of readings, whatever the table.
#include "base/Clock.h"
#include "db/Database.h"
#include "db/ManufacturerData.h"
#include "evaluation/Reevaluation.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace varnek;

namespace {

QString dataDir() { return QString::fromLocal8Bit(qgetenv("VARNEK_UTILITY_DIR")); }
QString lcmdata() { return QDir(dataDir()).filePath(QStringLiteral("lcmdata")); }

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<db::ManufacturerData> makerData() {
    return db::ManufacturerData::open(QDir(dataDir()).filePath(QStringLiteral("manufacturerdb/ozrdata.DB")),
                                      QStringLiteral("QUIVERBLOKZY"));
}

void forgetVersions(const db::Database& db) {
    db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM lcsource.LCDATASOURCE"));
    t.commit();
}

void removeBackups() {
    const QDir dir(lcmdata());
    for (const QString& name : dir.entryList({QStringLiteral("*.BAK")}, QDir::Files)) QFile::remove(dir.filePath(name));
}

void run(benchmark::State& state, bool apply) {
    if (dataDir().isEmpty() || !QDir(lcmdata()).exists()) {
        state.SkipWithError("set VARNEK_UTILITY_DIR to a directory made by varnek-demo utility");
        return;
    }
    const auto data = makerData();
    const auto db = db::Database::open(lcmdata());
    std::int64_t readings = 0;
    // Both runs start from readings without a recorded version, as the generated ones are; an
    // applied run of an earlier iteration or process has recorded them.
    forgetVersions(*db);
    for (auto _ : state) {
        if (apply) {
            state.PauseTiming();
            forgetVersions(*db);
            removeBackups();
            state.ResumeTiming();
        }
        Reevaluation reevaluation(*db, *data, systemClock());
        int steps = 0;
        const auto progress = [&](double) { ++steps; };
        const Reevaluation::Options options{.all = true, .types = {}};
        if (apply) reevaluation.apply(options, {}, {}, progress);
        else reevaluation.dryRun(options, {}, {}, progress);
        readings = reevaluation.summary().examined;
        state.counters["kept"] = double(reevaluation.summary().kept);
        state.counters["progress_steps"] = steps;
    }
    if (apply) removeBackups();
    state.counters["readings"] = double(readings);
    state.counters["readings_per_s"] = benchmark::Counter(double(readings), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_ReevaluateDryRun(benchmark::State& state) { run(state, false); }
void BM_ReevaluateApply(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_ReevaluateDryRun)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ReevaluateApply)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
