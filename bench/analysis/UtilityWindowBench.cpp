// The leakage current window on the database of a whole utility (10,000 sensors, twenty years of
// monthly readings), made beforehand with `varnek-demo utility DIR`; run by hand:
//
//   VARNEK_UTILITY_DIR=DIR analysis_utility_window_bench
//
// Each measurement runs warm (table files in the OS cache) and cold (evicted with
// posix_fadvise(DONTNEED) before each iteration). The phase choice is timed from the handler's
// call to the first plot page painted; the station list from the list's entry to it being filled.
#include "analysis/LeakageSession.h"
#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Lcmform.h"
#include "analysis/ui/LeakagePlot.h"
#include "../UnansweredPrompter.h"
#include "widgets/AppContext.h"
#include "base/ProgramSettings.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerKeyCache.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace varnek;

namespace {

QString dataDir() { return QString::fromLocal8Bit(qgetenv("VARNEK_UTILITY_DIR")); }

void evict() {
    const QDir dir(QDir(dataDir()).filePath(QStringLiteral("lcmdata")));
    for (const QString& name : dir.entryList(QDir::Files)) {
        const int fd = ::open(dir.filePath(name).toLocal8Bit().constData(), O_RDONLY);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The program's own paths and settings on the utility's data directory.
struct Utility {
    std::unique_ptr<ProgramSettings> settings;
    AppContext context;
    std::vector<db::ArresterRecord> sensors;

    Utility() {
        context.paths = DataPaths::forDataDir(dataDir(), QCoreApplication::applicationDirPath());
        settings = ProgramSettings::forUser(context.paths.defaultSettingsFile);
        context.settings = settings.get();
        context.makePrompter = bench::UnansweredPrompter::make;
        auto db = db::Database::open(context.paths.lcmdataDir);
        sensors = db::ArresterTable(*db).all();
    }
};

Utility* utility(benchmark::State& state) {
    if (dataDir().isEmpty() || !QDir(QDir(dataDir()).filePath(QStringLiteral("lcmdata"))).exists()) {
        state.SkipWithError("set VARNEK_UTILITY_DIR to a directory made by varnek-demo utility");
        return nullptr;
    }
    static Utility u;
    return &u;
}

std::unique_ptr<analysis::TFormVUD> openWindow(const Utility& u) {
    auto w = std::make_unique<analysis::TFormVUD>(u.context, nullptr);
    w->show();
    QApplication::processEvents();
    w->radioResistive->click();
    return w;
}

// What the user does before the phase: the station and the position chosen from their lists.
void chooseUpToPhase(analysis::TFormVUD& w, const db::ArresterRecord& s) {
    w.ComboBox1Enter();
    w.ComboBox1Change(s.station);
    w.panel->ComboBox1->setCurrentText(s.station);
    w.ComboBox2Change(s.pos);
    w.panel->ComboBox2->setCurrentText(s.pos);
    w.panel->ComboBox3->setCurrentText(s.phase);
    QApplication::processEvents();
}

// The phase handler until the first page of the plot is painted as the user sees it.
void choosePhase(analysis::TFormVUD& w, const db::ArresterRecord& s) {
    w.ComboBox3Change(s.phase);
    QApplication::processEvents();
    w.repaint();
}

void checkShown(benchmark::State& state, const analysis::TFormVUD& w) {
    if (w.session().rowCount(analysis::LeakageMode::Resistive) == 0) state.SkipWithError("no readings shown");
    if (w.DBChart1->pager().visibleCount() == 0) state.SkipWithError("no bars shown");
    if (!w.session().lookupError().isEmpty()) state.SkipWithError("manufacturer data not read");
}

// A phase chosen in a window open for a while, a different sensor each iteration.
void BM_UtilityChoosePhase(benchmark::State& state) {
    Utility* u = utility(state);
    if (!u) return;
    const bool cold = state.range(0) != 0;
    auto w = openWindow(*u);
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const db::ArresterRecord& s = u->sensors[(next += 997) % u->sensors.size()];
        chooseUpToPhase(*w, s);
        if (cold) evict();
        state.ResumeTiming();
        choosePhase(*w, s);
    }
    checkShown(state, *w);
}

// The first phase chosen in a window just opened, in a process that has not yet derived the
// manufacturer data's key: the window starts the derivation when it is made, and the user's
// choice of station and position (untimed, but without any pause) runs beside it.
void BM_UtilityFirstChoice(benchmark::State& state) {
    Utility* u = utility(state);
    if (!u) return;
    const bool cold = state.range(0) != 0;
    std::size_t next = 0;
    double pendingAtChoice = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        db::ManufacturerKeyCache::forget();
        if (cold) evict();
        const std::size_t before = db::ManufacturerKeyCache::derivationCount();
        const db::ArresterRecord& s = u->sensors[(next += 997) % u->sensors.size()];
        auto w = openWindow(*u);
        chooseUpToPhase(*w, s);
        if (db::ManufacturerKeyCache::derivationCount() == before) ++pendingAtChoice;
        state.ResumeTiming();
        choosePhase(*w, s);
        state.PauseTiming();
        checkShown(state, *w);
        w.reset();
        state.ResumeTiming();
    }
    // Iterations whose derivation was still running when the phase was chosen.
    state.counters["key_pending"] = pendingAtChoice;
}

// The station list filled when the user opens it, in a window just made.
void BM_UtilityStationList(benchmark::State& state) {
    Utility* u = utility(state);
    if (!u) return;
    const bool cold = state.range(0) != 0;
    int stations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) evict();
        auto w = openWindow(*u);
        state.ResumeTiming();
        w->ComboBox1Enter();
        QApplication::processEvents();
        stations = w->panel->ComboBox1->count();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    if (stations == 0) state.SkipWithError("no stations listed");
    state.counters["stations"] = stations;
}

}  // namespace

BENCHMARK(BM_UtilityChoosePhase)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_UtilityFirstChoice)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_UtilityStationList)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
