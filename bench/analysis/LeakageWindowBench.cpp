// A sensor with 10,000 resistive readings (and as many total readings): how long choosing its
// phase takes until the table or the first 15 bars are drawn, and one scroll step of the plot.
#include "analysis/LeakageHistory.h"
#include "analysis/LeakageSession.h"
#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Lcmform.h"
#include "analysis/ui/LeakagePlot.h"
#include "../UnansweredPrompter.h"
#include "widgets/AppContext.h"
#include "base/ProgramSettings.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace varnek;

namespace {

// Each of the 10,000 readings goes into both LCDATA and TOTALLEAKAGE, and BM_ChoosePhase counts
// that the resistive history shown has exactly this many rows.
constexpr int kReadings = 10000;

// The data directory, built once for every benchmark.
struct Data {
    // Declared first so it is destroyed last, after the settings and context that point into it.
    QTemporaryDir dir;
    // Owned here while context.settings holds only a raw pointer to it, so the context is usable
    // only while this object lives.
    std::unique_ptr<ProgramSettings> settings;
    AppContext context;

    // Builds, in order, a manufacturer file holding the one type VX-24, settings carrying that
    // file's password, and one sensor AB/T1/R of that type with its readings.
    Data() {
        context.paths = DataPaths::forDataDir(dir.path(), dir.path());
        QDir().mkpath(context.paths.manufacturerDir);
        db::ManufacturerWriter writer;
        // One number per layout column except one, the type name being passed beside them: the
        // first is 300 and the rest 1.0.
        std::vector<double> numbers(writer.layout().columnCount() - 1, 1.0);
        numbers[0] = 300;
        writer.addRow(QStringLiteral("VX-24"), numbers);
        writer.save(context.paths.manufacturerFile(), QStringLiteral("pw"), db::ManufacturerKdfLimits::minimum());
        settings = std::make_unique<ProgramSettings>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat), QString());
        // Must match the password the manufacturer file was saved with above, or the window cannot
        // read that type's data.
        settings->setValue(ProgramSettings::kManufacturerPassword, QStringLiteral("pw"));
        context.settings = settings.get();
        // Any question the window asks ends the process through UnansweredPrompter.
        context.makePrompter = bench::UnansweredPrompter::make;

        auto db = db::Database::open(context.paths.lcmdataDir);
        db::ArresterRecord a;
        a.id = 10200001;
        a.station = QStringLiteral("AB");
        a.pos = QStringLiteral("T1");
        a.phase = QStringLiteral("R");
        a.type = QStringLiteral("VX-24");
        a.mode = 3;
        a.frequency = 50;
        a.updated = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        db::ArresterTable(*db).insert(a);
        // One transaction around all 20,000 inserts; both statements are prepared once and reset
        // and rebound for each row.
        db::Transaction t(*db);
        db::Statement lc = db->prepare(QStringLiteral(
            "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, "
            "Measurements) VALUES (10200001, ?1, 20, 130, ?2, ?3, 300, '', ?4)"));
        db::Statement tl = db->prepare(QStringLiteral(
            "INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent, Note) VALUES (10200001, ?1, 20, ?2, '')"));
        const QByteArray blob(400, '\x40');
        const QDateTime start(QDate(2001, 1, 1), QTime(0, 0));
        for (int i = 0; i < kReadings; ++i) {
            // Hourly readings: i = 0 is 2001-01-01 00:00 and i = 9999 falls 9999 hours, about 416
            // days, later.
            const QDateTime when = start.addSecs(3600LL * i);
            lc.reset();
            // ResCurrent cycles through 50..89 and StdCond through 60..109; every row carries the
            // same 400-byte blob.
            lc.bind(1, when).bind(2, 50.0 + i % 40).bind(3, 60.0 + i % 50).bind(4, blob);
            lc.run();
            tl.reset();
            // TotCurrent cycles 0.5, 0.6, ..., 3.4 (i = 29 gives 0.5 + 2.9), then repeats.
            tl.bind(1, when).bind(2, 0.5 + (i % 30) / 10.0);
            tl.run();
        }
        t.commit();
    }
};

// Built on first call and shared by every benchmark here; the call sits before each timed loop, so
// building the fixture is never timed.
Data& data() {
    static Data d;
    return d;
}

// Replays the user's choices: resistive mode, the station list, AB, T1 and the first phase entry.
// Each handler call is followed by setting its list to index 0. Only with table does it also run
// the phase handler and switch to the grid; otherwise the phase is left for the caller.
std::unique_ptr<analysis::TFormVUD> openWindow(bool table) {
    auto w = std::make_unique<analysis::TFormVUD>(data().context, nullptr);
    w->show();
    QApplication::processEvents();
    w->radioResistive->click();
    w->ComboBox1Enter();
    w->ComboBox1Change(QStringLiteral("AB"));
    w->panel->ComboBox1->setCurrentIndex(0);
    w->ComboBox2Change(QStringLiteral("T1"));
    w->panel->ComboBox2->setCurrentIndex(0);
    w->panel->ComboBox3->setCurrentIndex(0);
    if (table) {
        w->ComboBox3Change(QStringLiteral("R"));
        w->btnGRID->click();
    }
    return w;
}

// The phase handler alone: both histories read, the limit looked up, the view filled.
void BM_ChoosePhase(benchmark::State& state) {
    // Argument 0 times the plot view, 1 the table view.
    const bool table = state.range(0) != 0;
    auto w = openWindow(table);
    for (auto _ : state) {
        w->ComboBox3Change(QStringLiteral("R"));
        // Drawn as the user sees it: the chart's deferred layout run and the window painted.
        QApplication::processEvents();
        w->repaint();
    }
    // Checked after the loop, so a broken fixture marks the run as skipped instead of reporting a
    // meaningless time.
    if (w->session().rowCount(analysis::LeakageMode::Resistive) != kReadings) state.SkipWithError("fixture");
    if (!table && w->DBChart1->pager().visibleCount() != 15) state.SkipWithError("not 15 bars");
    state.SetLabel(table ? "table view" : "plot view");
}
BENCHMARK(BM_ChoosePhase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One step of the plot's horizontal scrolling, repainted.
void BM_ScrollStep(benchmark::State& state) {
    auto w = openWindow(false);
    w->ComboBox3Change(QStringLiteral("R"));
    int direction = 1;
    for (auto _ : state) {
        // When a step is refused, the step is taken the other way and that direction is kept, so
        // the plot walks back and forth and every iteration still moves it once.
        if (!w->DBChart1->scrollBy(direction)) {
            direction = -direction;
            w->DBChart1->scrollBy(direction);
        }
        QApplication::processEvents();
        w->DBChart1->repaint();
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Reading the shown history of 10,000 readings without their blobs.
void BM_LoadResistiveHistory(benchmark::State& state) {
    // A connection of its own, opened outside the loop; the instant passed equals the sensor's
    // updated time set in Data.
    auto db = db::Database::open(data().context.paths.lcmdataDir);
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::loadResistiveHistory(*db, 10200001, QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
}
BENCHMARK(BM_LoadResistiveHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // An existing QT_QPA_PLATFORM is kept; otherwise the offscreen platform lets the windows run
    // with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
