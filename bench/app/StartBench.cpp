// From starting the `varnek` binary to its start menu painted, as a whole process on the
// offscreen platform: the dynamic loading, Qt's start, the settings, the opening of the database
// (its migration included) and the start menu built and painted. The program ends itself once
// the menu is painted when VARNEK_EXIT_WHEN_SHOWN is set, saying "shown"; the time is taken
// when that line arrives, so the program's own exit is not counted.
//
//   app_start_bench                                   (an empty data directory)
//   VARNEK_UTILITY_DIR=DIR app_start_bench            (also the database of a whole utility)
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString utilityDir() { return QString::fromLocal8Bit(qgetenv("VARNEK_UTILITY_DIR")); }

void startOnce(benchmark::State& state, const QString& dataDir) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VARNEK_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(VARNEK_PROGRAM), {QStringLiteral("--data-dir"), dataDir});
    QByteArray out;
    while (!out.contains("shown\n") && program.waitForReadyRead(10000)) out += program.readAllStandardOutput();
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    if (!out.contains("shown\n")) state.SkipWithError("the start menu was not shown");
    program.waitForFinished(10000);
}

void BM_StartEmpty(benchmark::State& state) {
    QTemporaryDir dir;
    startOnce(state, dir.path());  // the tables are created on the first start: not timed
    for (auto _ : state) startOnce(state, dir.path());
}

void evict(const QString& dataDir) {
    const QDir dir(QDir(dataDir).filePath(QStringLiteral("lcmdata")));
    for (const QString& name : dir.entryList(QDir::Files)) {
        const int fd = ::open(dir.filePath(name).toLocal8Bit().constData(), O_RDONLY);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Cold: the table files evicted from the OS cache before each start (the program's own files
// stay cached, as they are after any recent start).
void BM_StartUtility(benchmark::State& state) {
    if (utilityDir().isEmpty()) {
        state.SkipWithError("set VARNEK_UTILITY_DIR to a directory made by varnek-demo utility");
        return;
    }
    for (auto _ : state) {
        if (state.range(0) != 0) evict(utilityDir());
        startOnce(state, utilityDir());
    }
}

}  // namespace

BENCHMARK(BM_StartEmpty)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_StartUtility)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
