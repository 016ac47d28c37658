// The fleet server at the scale of a utility, against a PostgreSQL cluster this program starts
// for itself (as the tests do). Make the database once, then run by hand:
//
//   varnek-demo utility /tmp/utility
//   VARNEK_UTILITY_DIR=/tmp/utility fleet_server_bench
//
// Each figure runs once, in this order, beside its reference measured in the same run:
//   FirstSync     the whole database into an empty server (peak memory of the sync process), and
//                 psql's \copy of the same rows into plain tables of the same column types
//   NothingNew    a second sync, and the whole `varnek-cli sensors` process on the same directory
//                 (medians of five rounds)
//   FleetOnServer `varnek-cli fleet --server`, and the local `varnek-cli fleet` (medians of three)
//   Campaign      a field PC's 30-sensor archive merged locally, then synced; and the merge alone
//                 (five campaigns, the medians and the median ratio)
//   TenPcs        ten PCs with a campaign each syncing at the same moment; and one of them alone
//                 (on a fleet database of their own: a new PC's first sync would pull the whole
//                 utility, which is FirstSync's measure, not this one's)
// The counters give seconds and the ratios the goals are stated in.
#include "PgCluster.h"

#include "admin/ExportOperation.h"
#include "admin/MergeOperation.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/PgConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace varnek;

namespace {

const QString kCli = QStringLiteral(VARNEK_BUILD_DIR "/varnek-cli");

QString sourceDir() { return QString::fromLocal8Bit(qgetenv("VARNEK_UTILITY_DIR")); }

struct Setup {
    testing::PgCluster cluster;
    QTemporaryDir work;
    QString pc;  // the utility database, copied, which syncs
};

Setup& setup() {
    static Setup s;
    return s;
}

// Runs a command to its end; its seconds, or a negative number when it failed.
double timed(const QString& program, const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(args.join(' ')), p.readAllStandardError().constData());
        return -1;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return double(clock.nsecsElapsed()) / 1e9;
}

QString fieldServer(const char* role = "field1", const char* dbname = "fleet") {
    return setup().cluster.conninfo(QLatin1String(role), QLatin1String(dbname));
}
double sync(const QString& dir, const char* role = "field1", const char* dbname = "fleet") {
    return timed(kCli, {QStringLiteral("--data-dir"), dir, QStringLiteral("sync"), QStringLiteral("--server"), fieldServer(role, dbname)});
}

// Waits for the server to finish what a large load leaves it (the autovacuum of the tables just
// filled, a checkpoint), so that each figure measures its own work. VARNEK_BENCH_NO_SETTLE=1
// measures straight after instead.
void settle() {
    if (qEnvironmentVariableIntValue("VARNEK_BENCH_NO_SETTLE")) return;
    const auto c = db::PgConnection::connect(setup().cluster.conninfo(QStringLiteral("superuser")));
    c->execScript("CHECKPOINT");
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300000 &&
           c->exec("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'autovacuum worker'").integer(0, 0) > 0)
        QThread::msleep(200);
}

bool ready(benchmark::State& state) {
    if (sourceDir().isEmpty() || !QDir(sourceDir() + QStringLiteral("/lcmdata")).exists()) {
        state.SkipWithError("set VARNEK_UTILITY_DIR to a directory made by varnek-demo utility");
        return false;
    }
    Setup& s = setup();
    if (!s.cluster.ok()) {
        state.SkipWithError(qPrintable(QStringLiteral("no PostgreSQL cluster: ") + s.cluster.error()));
        return false;
    }
    return true;
}

void report(benchmark::State& state, const char* name, double seconds) {
    if (seconds < 0) state.SkipWithError(name);
    state.counters[name] = seconds;
}

void BM_FirstSync(benchmark::State& state) {
    if (!ready(state)) return;
    Setup& s = setup();
    for (auto _ : state) {
        s.pc = s.work.filePath(QStringLiteral("pc"));
        QDir().mkpath(s.pc);
        if (timed(QStringLiteral("cp"), {QStringLiteral("-r"), sourceDir() + QStringLiteral("/lcmdata"), s.pc}) < 0)
            return state.SkipWithError("cannot copy the database");
        s.cluster.recreateFleetDatabase();
        if (timed(kCli, {QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), fieldServer("fleetadmin"),
                         QStringLiteral("--grant"), QStringLiteral("field1"), QStringLiteral("--grant"), QStringLiteral("field2"),
                         QStringLiteral("--grant"), QStringLiteral("field3")}) < 0)
            return state.SkipWithError("server init failed");
        const double first = sync(s.pc);
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        report(state, "sync_s", first);
        state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;

        // The reference: the same rows, dumped as psql dumps them, loaded into plain tables.
        const QString superuser = s.cluster.conninfo(QStringLiteral("superuser"));
        double copy = 0;
        for (const char* table : {"arrester", "lcdata", "totalleakage", "surge2"}) {
            const QString file = s.work.filePath(QStringLiteral("%1.copy").arg(QLatin1String(table)));
            const QString t = QLatin1String(table);
            if (timed(QStringLiteral("psql"), {superuser, QStringLiteral("-qc"),
                                               QStringLiteral("\\copy (SELECT * FROM fleet.%1) TO '%2'").arg(t, file)}) < 0 ||
                timed(QStringLiteral("psql"), {superuser, QStringLiteral("-qc"),
                                               QStringLiteral("CREATE TABLE plain_%1 (LIKE fleet.%1)").arg(t)}) < 0)
                return state.SkipWithError("psql failed");
            const double load = timed(QStringLiteral("psql"), {superuser, QStringLiteral("-qc"),
                                                               QStringLiteral("\\copy plain_%1 FROM '%2'").arg(t, file)});
            if (load < 0) return state.SkipWithError("psql \\copy failed");
            copy += load;
            QFile::remove(file);
        }
        report(state, "psql_copy_s", copy);
        state.counters["sync_per_copy"] = first / copy;
        state.SetIterationTime(first);
    }
}

// Small figures are a few tens of milliseconds, where one stray disk flush weighs: each is the
// median of several rounds, its reference measured in the same rounds.
constexpr int kRounds = 5;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void BM_NothingNew(benchmark::State& state) {
    if (!ready(state) || setup().pc.isEmpty()) return;
    for (auto _ : state) {
        settle();
        std::vector<double> syncs, listings;
        for (int round = 0; round < kRounds; ++round) {
            syncs.push_back(sync(setup().pc));
            listings.push_back(timed(kCli, {QStringLiteral("--data-dir"), setup().pc, QStringLiteral("sensors")}));
        }
        const double again = median(syncs), sensors = median(listings);
        report(state, "sync_s", again);
        report(state, "sensors_s", sensors);
        state.counters["sync_per_sensors"] = again / sensors;
        state.SetIterationTime(again);
    }
}

void BM_FleetOnServer(benchmark::State& state) {
    if (!ready(state) || setup().pc.isEmpty()) return;
    for (auto _ : state) {
        settle();
        const QStringList args{QStringLiteral("fleet"), QStringLiteral("--csv")};
        std::vector<double> remotes, locals;
        for (int round = 0; round < 3; ++round) {
            QString remoteOut, localOut;
            remotes.push_back(timed(kCli, QStringList{QStringLiteral("--data-dir"), setup().pc} + args +
                                              QStringList{QStringLiteral("--server"), fieldServer("field2")},
                                    &remoteOut));
            locals.push_back(timed(kCli, QStringList{QStringLiteral("--data-dir"), setup().pc} + args, &localOut));
            if (remoteOut != localOut) state.SkipWithError("the server's fleet differs from the local one");
        }
        const double remote = median(remotes), local = median(locals);
        report(state, "server_s", remote);
        report(state, "local_s", local);
        state.counters["server_per_local"] = remote / local;
        state.SetIterationTime(remote);
    }
}

// A field PC's campaign: `sensors` of the registered ones read on `day`, one reading of each kind
// and a surge, in a data directory of its own.
QString campaign(const QString& name, const std::vector<db::ArresterRecord>& sensors, const QDate& day) {
    const QString dir = setup().work.filePath(name);
    auto db = db::Database::open(dir + QStringLiteral("/lcmdata"));
    db::Transaction t(*db);
    const QByteArray blob(400, '\x11');
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        db::ArresterTable(*db).insert(sensors[i]);
        const QDateTime when(day, QTime(9, 0).addSecs(int(i) * 240));
        db->prepare(QStringLiteral("INSERT INTO LCDATA VALUES (?1, ?2, 21, 77, 40.5, 42.0, 310, 'campaign', ?3)"))
            .bind(1, sensors[i].id).bind(2, when).bind(3, blob).run();
        db->prepare(QStringLiteral("INSERT INTO TOTALLEAKAGE VALUES (?1, ?2, 21, 0.9, '')")).bind(1, sensors[i].id).bind(2, when).run();
        db->prepare(QStringLiteral("INSERT INTO SURGE2 VALUES (?1, ?2, 100, ?3)"))
            .bind(1, sensors[i].id).bind(2, when.addDays(-5)).bind(3, 9000 + day.dayOfYear()).run();
    }
    t.commit();
    return dir;
}

std::vector<db::ArresterRecord> registered(std::size_t from, std::size_t count) {
    auto all = db::ArresterTable(*db::Database::open(setup().pc + QStringLiteral("/lcmdata"))).all();
    std::vector<db::ArresterRecord> out;
    for (std::size_t i = from; i < from + count && i < all.size(); ++i) out.push_back(all[i]);
    return out;
}

void BM_Campaign(benchmark::State& state) {
    if (!ready(state) || setup().pc.isEmpty()) return;
    for (auto _ : state) {
        settle();
        std::vector<double> merges, syncs, ratios;
        for (int round = 0; round < kRounds; ++round) {
            const QString field =
                campaign(QStringLiteral("field-campaign%1").arg(round), registered(0, 30), QDate(2099, 1, 15).addDays(round));
            const QString archive = setup().work.filePath(QStringLiteral("campaign%1.zip").arg(round));
            ScriptedPrompter quiet;
            if (!admin::ExportOperation(field + QStringLiteral("/lcmdata")).run(archive, quiet).done())
                return state.SkipWithError("export failed");
            const double merge = timed(kCli, {QStringLiteral("--data-dir"), setup().pc, QStringLiteral("merge"), archive});
            const double then = sync(setup().pc);
            merges.push_back(merge);
            syncs.push_back(then);
            ratios.push_back((merge + then) / merge);
        }
        const double merge = median(merges), then = median(syncs);
        report(state, "merge_s", merge);
        report(state, "sync_s", then);
        state.counters["merge_and_sync_s"] = merge + then;
        state.counters["per_merge"] = median(ratios);
        state.SetIterationTime(merge + then);
    }
}

void BM_TenPcs(benchmark::State& state) {
    if (!ready(state) || setup().pc.isEmpty()) return;
    for (auto _ : state) {
        std::vector<QString> dirs;
        for (int pc = 0; pc < 10; ++pc)
            dirs.push_back(campaign(QStringLiteral("pc%1").arg(pc), registered(std::size_t(pc) * 3, 3), QDate(2099, 3, 1 + pc)));
        setup().cluster.recreateFleetDatabase(QStringLiteral("fleet10"));
        if (timed(kCli, {QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), fieldServer("fleetadmin", "fleet10"),
                         QStringLiteral("--grant"), QStringLiteral("field2"), QStringLiteral("--grant"), QStringLiteral("field3")}) < 0)
            return state.SkipWithError("server init failed");
        const QString solo = campaign(QStringLiteral("solo"), registered(0, 3), QDate(2099, 5, 1));
        const double alone = sync(solo, "field3", "fleet10");
        std::vector<std::unique_ptr<QProcess>> running;
        std::vector<QElapsedTimer> clocks(dirs.size());
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            running.push_back(std::make_unique<QProcess>());
            clocks[i].start();
            running.back()->start(kCli, {QStringLiteral("--data-dir"), dirs[i], QStringLiteral("sync"), QStringLiteral("--server"),
                                         fieldServer(i % 2 ? "field2" : "field3", "fleet10")});
        }
        double slowest = 0;
        for (std::size_t i = 0; i < running.size(); ++i) {
            running[i]->waitForFinished(-1);
            slowest = std::max(slowest, double(clocks[i].nsecsElapsed()) / 1e9);
            if (running[i]->exitCode() != 0) state.SkipWithError("a PC's sync failed");
        }
        // Afterwards every PC and the server hold the union.
        for (const QString& dir : dirs) sync(dir, "field2", "fleet10");
        const auto server = db::PgConnection::connect(fieldServer("field2", "fleet10"));
        const std::int64_t onServer = server->exec("SELECT count(*) FROM fleet.lcdata WHERE mydate >= '2099-03-01'").integer(0, 0);
        for (const QString& dir : dirs) {
            auto db = db::Database::open(dir + QStringLiteral("/lcmdata"));
            auto s = db->prepare(QStringLiteral("SELECT count(*) FROM LCDATA WHERE MyDate >= '2099-03-01'"));
            s.step();
            if (s.integer(0) != onServer) state.SkipWithError("a PC does not hold the union");
        }
        if (onServer != 10 * 3 + 3) state.SkipWithError("readings lost or doubled");
        report(state, "one_alone_s", alone);
        report(state, "slowest_of_ten_s", slowest);
        state.SetIterationTime(slowest);
    }
}

}  // namespace

BENCHMARK(BM_FirstSync)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_NothingNew)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FleetOnServer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Campaign)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_TenPcs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
