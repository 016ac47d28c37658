// varnek-transceiver-sim: the handheld transceiver on a pseudo-terminal, so the program's
// dialogues can be tried and tested without hardware. See README.md beside this file.

#include "ExpectedReading.h"
#include "PtyPort.h"
#include "Scenario.h"
#include "SetupListStore.h"
#include "SimCommandLine.h"
#include "SimLog.h"
#include "TransceiverSim.h"
#include "WirePlan.h"

#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace varnek::sim;

namespace {

// Set only by the signal handler; volatile sig_atomic_t makes the flag safe to write there and
// read in the serve loop.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

void installSignalHandlers() {
    // The handler only raises the flag, so the loop notices the signal on its next check and ends
    // normally. Ignoring SIGPIPE keeps a write with no peer from ending the process.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// Every startup failure exits with status 2 after one prefixed line on stderr.
int failWith(const QString& text) {
    std::fprintf(stderr, "varnek-transceiver-sim: %s\n", qPrintable(text));
    return 2;
}

// Builds {"sensors": [...]} with one entry per reading, in the simulator's order.
QByteArray expectedDocument(const TransceiverSim& sim, const QDateTime& now) {
    QJsonArray sensors;
    for (const SensorReading& r : sim.readings()) sensors.append(expectedReading(r, now));
    return QJsonDocument(QJsonObject{{QStringLiteral("sensors"), sensors}}).toJson();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    SimCommandLine commandLine;
    QString error;
    if (!commandLine.parse(QCoreApplication::arguments(), &error)) return failWith(error);
    if (commandLine.helpRequested()) {
        std::fputs(qPrintable(commandLine.helpText()), stdout);
        return 0;
    }
    if (commandLine.versionRequested()) {
        const QString version = varnek::CommandLine(QStringLiteral("varnek-transceiver-sim"), {}).versionText();
        std::fputs(qPrintable(version), stdout);
        return 0;
    }

    // Drops the milliseconds. The same whole-second `now` goes to the scenario, the simulator and
    // the dump, so the expected readings match what is served.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));

    TransceiverSim::Options options;
    options.now = now;
    if (!commandLine.scenarioPath().isEmpty()) {
        try {
            Scenario scenario = loadScenario(commandLine.scenarioPath(), now);
            options.faults = scenario.faults;
            options.scenario = std::move(scenario.sensors);
        } catch (const ScenarioError& e) {
            return failWith(QString::fromStdString(e.what()));
        }
    }
    // Runs after the scenario's faults are copied in, so command-line faults act on top of them.
    commandLine.applyFaults(options.faults);

    const SetupListStore store(commandLine.statePath());
    std::vector<SetupEntry> list;
    if (!store.load(list, &error)) return failWith(error);

    QFile logFile(commandLine.logPath());
    // With no log path the file stays closed, and the sink below writes only protocol errors to
    // stderr.
    if (!commandLine.logPath().isEmpty() && !logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return failWith(QStringLiteral("cannot write %1: %2").arg(commandLine.logPath(), logFile.errorString()));
    // Protocol errors also go to the terminal: they are what someone watching wants to see.
    SimLog log([&logFile](const QString& line) {
        if (line.startsWith(QLatin1String("PROTOCOL ERROR:"))) std::fprintf(stderr, "%s\n", qPrintable(line));
        if (!logFile.isOpen()) return;
        logFile.write(line.toUtf8());
        logFile.write("\n");
        // Flushing each line keeps the log current if the process is killed.
        logFile.flush();
    });

    // A failed save is only logged as a warning, and the simulator goes on serving.
    TransceiverSim sim(options, std::move(list), log, [&store, &log](const std::vector<SetupEntry>& entries) {
        QString saveError;
        if (!store.save(entries, &saveError)) log.warning(saveError);
    });

    const QString dumpPath = commandLine.dumpExpectedPath();
    // "-" prints the expected readings and exits without serving. Any other path writes the file
    // and then serves as usual.
    if (dumpPath == QLatin1String("-")) {
        std::fputs(expectedDocument(sim, now).constData(), stdout);
        return 0;
    }
    if (!dumpPath.isEmpty()) {
        QFile dump(dumpPath);
        if (!dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failWith(QStringLiteral("cannot write %1: %2").arg(dumpPath, dump.errorString()));
        dump.write(expectedDocument(sim, now));
    }

    PtyPort port;
    if (!port.open(&error)) return failWith(error);
    installSignalHandlers();
    // The device path goes to stdout and is flushed at once, so a program reading a pipe gets it
    // before the loop starts.
    std::printf("%s\n", qPrintable(port.devicePath()));
    std::fflush(stdout);
    log.note(QStringLiteral("serving on %1").arg(port.devicePath()));

    unsigned answerCount = 0;
    while (!stopRequested) {
        // A failed flood write ends the flood. The read gets 0 while flooding and 200 otherwise,
        // so flood writes are not held up waiting for input.
        if (sim.flooding() && !port.write(sim.floodChunk(), options.faults.lineRate)) sim.stopFlood();
        const varnek::Bytes bytes = port.read(sim.flooding() ? 0 : 200);
        if (bytes.empty()) continue;
        for (const Answer& answer : sim.feed(bytes)) {
            // answerCount grows once per answer, so each answer gets its own noise seed.
            for (const WireChunk& chunk : planWrites(answer, options.faults, answerCount++)) {
                if (chunk.delayBeforeMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(chunk.delayBeforeMs));
                if (!port.write(chunk.bytes, options.faults.lineRate)) {
                    log.note(QStringLiteral("write dropped: nobody reads the device"));
                    // This leaves only the current answer's chunks. Later answers from the same
                    // feed are still tried.
                    break;
                }
            }
        }
    }
    log.note(QStringLiteral("stopped"));
    return 0;
}
