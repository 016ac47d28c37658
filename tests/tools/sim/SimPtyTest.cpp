// The built simulator on its pseudo-terminal, driven through the program's own link with the
// letters the program sends, as a user would run it beside the program.

#include "PcSide.h"
#include "Scenario.h"
#include "SetupListStore.h"
#include "transceiver/SerialPortStream.h"
#include "transceiver/UsbFtdi.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace varnek::sim {
namespace {

using test::ReceiveTranscript;

// Path of the built simulator, fixed at build time; every test in this file launches it as a
// separate process.
const QString Simulator = QStringLiteral(VARNEK_BUILD_DIR "/varnek-transceiver-sim");
// The scenario shared by the receive tests, the in-memory comparison and the expectation dump.
const QString Small = QStringLiteral(VARNEK_TEST_DATA_DIR "/sim/small.json");

// Generous waits: they only matter when something is broken.
const LinkWaits Waits{5000, 5000};

// Runs the simulator as a child process for one test and learns its pseudo-terminal from the first
// line it prints on standard output. It stops the process when the object goes out of scope.
class SimProcess {
public:
    // Waits up to 10 s for the start, then waits for a whole line for as long as the process runs.
    // If the process never starts, devicePath stays empty. If it exits before printing, devicePath
    // holds whatever could be read, which the first test catches with its /dev/ check.
    explicit SimProcess(const QStringList& arguments) {
        process_.start(Simulator, arguments);
        if (!process_.waitForStarted(10000)) return;
        while (!process_.canReadLine() && process_.state() == QProcess::Running) process_.waitForReadyRead(10000);
        devicePath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ~SimProcess() { stop(); }

    const QString& devicePath() const { return devicePath_; }
    // Reads what the process has written to standard error so far, for use in assertion messages.
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

    // SIGTERM, as a user's Ctrl-C or a test harness ends it.
    bool stopsCleanly() {
        stop();
        // Only a normal exit with status 0 counts, so a process ended by the kill fallback in stop
        // fails the check.
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

private:
    void stop() {
        // Returning once the process has ended lets both stopsCleanly and the destructor call this
        // without a second terminate.
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        // Falls back to kill if the process has not ended within 10 s of the terminate request.
        if (!process_.waitForFinished(10000)) process_.kill();
    }

    QProcess process_;
    QString devicePath_;
};

// Adapts an opened USB_ftdi link to the three callables a PcTransport takes: a writer that reports
// success, a reader for escaped frames into a 512-byte buffer, and a reader for marked replies
// into a 256-byte buffer. Each lambda captures the link by reference, so the transport must not be
// used after the link is gone. Any result other than LinkOk becomes nullopt; otherwise only the
// first count bytes are returned.
test::PcTransport overLink(USB_ftdi& link) {
    return {[&link](const Bytes& bytes) { return link.Write(bytes) == LinkResult::LinkOk; },
            [&link]() -> std::optional<Bytes> {
                std::array<std::uint8_t, 512> out{};
                const FrameRead read = link.ReadEscapedFrame(out);
                if (read.result != LinkResult::LinkOk) return std::nullopt;
                return Bytes(out.begin(), out.begin() + read.count);
            },
            [&link]() -> std::optional<Bytes> {
                std::array<std::uint8_t, 256> out{};
                const FrameRead read = link.ReadMarkedReply(out);
                if (read.result != LinkResult::LinkOk) return std::nullopt;
                return Bytes(out.begin(), out.begin() + read.count);
            }};
}

// Runs one receive dialogue on its own newly constructed and opened link, so each call starts on a
// freshly opened port. An open failure is recorded, but the dialogue is still attempted.
ReceiveTranscript receiveOver(const QString& device) {
    USB_ftdi link(makeSerialPortStream(device), Waits);
    EXPECT_TRUE(link.Open());
    test::PcTransport t = overLink(link);
    return test::runReceive(t);
}

// Encodes the entries to setup bodies in list order and runs one setup dialogue on a newly opened
// link.
test::SetupTranscript setupOver(const QString& device, const std::vector<SetupEntry>& entries) {
    USB_ftdi link(makeSerialPortStream(device), Waits);
    EXPECT_TRUE(link.Open());
    test::PcTransport t = overLink(link);
    std::vector<Bytes> bodies;
    for (const SetupEntry& e : entries) bodies.push_back(encodeSetupEntry(e));
    return test::runSetup(t, bodies);
}

// The same scenario played in memory: what the pty must deliver byte for byte.
ReceiveTranscript inMemory(const QString& scenario) {
    const Scenario s = loadScenario(scenario, QDateTime::currentDateTime());
    SimLog log;
    // The simulator here gets the scenario's sensors and the current time and talks to
    // DirectTransport, with no pseudo-terminal in between.
    TransceiverSim sim({{}, s.sensors, QDateTime::currentDateTime()}, {}, log);
    test::DirectTransport direct(sim, {});
    test::PcTransport t = direct.transport();
    return test::runReceive(t);
}

// Station and serial vary between callers; voltage, frequency, mode and rated voltage are the same
// in every entry.
SetupEntry entry(const char* serial, const char* station) {
    SetupEntry e;
    e.station = QString::fromLatin1(station);
    e.serial = QString::fromLatin1(serial);
    e.systemVoltage = QStringLiteral("132");
    e.frequency = QStringLiteral("50");
    e.lastSurge = {24, 5, 1, 8, 0, 0};  // month 5 and second 0 travel escaped
    e.lastSeq = 256;                      // high byte 1, low byte 0: escaped too
    e.mode = 3;
    e.ratedVoltage = 120;
    return e;
}

// Returns the log lines that begin with "PROTOCOL ERROR:". An unreadable log yields the single
// line "no log", so an isEmpty check fails, and a count of one is then caught by the contains
// check that follows it.
QStringList protocolErrors(const QString& logPath) {
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("no log")};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^PROTOCOL ERROR:")));
}

class SimPty : public ::testing::Test {
protected:
    // QProcess needs a QCoreApplication, so one is made once for the whole test binary and kept in
    // a static, or an existing one is reused. argc and argv are static because the application
    // keeps referring to them.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_sim_pty";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) static QCoreApplication app(argc, argv);
    }

    // Each test gets its own temporary directory, so state and log files never carry over between
    // tests.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// One simulator process serves a receive, a setup and a bad-checksum exchange in turn. Its stored
// list and log are checked only after it has stopped.
TEST_F(SimPty, ReceiveAndSetupDialoguesAsTheProgramRunsThem) {
    SimProcess sim({"--scenario", Small, "--state", path("state.json"), "--log", path("sim.log")});
    ASSERT_TRUE(sim.devicePath().startsWith("/dev/")) << sim.errors().toStdString();

    const ReceiveTranscript received = receiveOver(sim.devicePath());
    EXPECT_EQ(received.end, ReceiveTranscript::EndU);
    // The exact sequence of command letters the receive dialogue sent.
    EXPECT_EQ(received.commands, "G1F?++NF?N");
    const ReceiveTranscript expected = inMemory(Small);
    EXPECT_EQ(received.sensors, expected.sensors);
    ASSERT_EQ(received.sensors.size(), 2U);
    // Nine surges are more than the eight records one surge block holds, so this sensor's surges
    // span two blocks.
    EXPECT_EQ(received.sensors[0].surges.size(), 9U);

    // The program closes the port after each dialogue and opens it again for the next.
    const std::vector<SetupEntry> list{entry("10500123", "AB__T1__R__"), entry("10500124", "AB__T1__S__"),
                                       entry("10510007", "Osl_L12_S__")};
    const test::SetupTranscript setup = setupOver(sim.devicePath(), list);
    EXPECT_TRUE(setup.completed);
    // The simulator answered busy twice during this setup and acknowledged all three entries.
    EXPECT_EQ(setup.busy, 2);
    EXPECT_EQ(setup.acknowledged, 3);

    // A G with a wrong checksum is obeyed by its letter and reported.
    {
        USB_ftdi link(makeSerialPortStream(sim.devicePath()), Waits);
        ASSERT_TRUE(link.Open());
        // The same bytes as checkedCommand('G') except the last checksum byte, which is 0xF3
        // instead of 0xF2.
        const Bytes badG{0x02, 'G', 0x4D, 0xF3, 0x03};
        ASSERT_EQ(link.Write(badG), LinkResult::LinkOk);
        std::array<std::uint8_t, 512> out{};
        // A frame still comes back, because the letter is obeyed despite the checksum.
        EXPECT_EQ(link.ReadEscapedFrame(out).result, LinkResult::LinkOk);
    }
    EXPECT_TRUE(sim.stopsCleanly());

    std::vector<SetupEntry> stored;
    // By the time the process has stopped, the list the setup dialogue sent must be in the state
    // file.
    ASSERT_TRUE(SetupListStore(path("state.json")).load(stored, nullptr));
    EXPECT_EQ(stored, list);
    const QStringList errors = protocolErrors(path("sim.log"));
    // Exactly one protocol error is expected, the one for the bad G.
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().contains(QLatin1String("checked command G"))) << errors.first().toStdString();
}

// A list saved beforehand takes the place of a scenario as the source of sensors.
TEST_F(SimPty, WithoutAScenarioTheStoredListIsRead) {
    const std::vector<SetupEntry> list{entry("10500555", "AB__T1__R__"), entry("10510001", "AB__T1__S__")};
    ASSERT_TRUE(SetupListStore(path("state.json")).save(list, nullptr));
    SimProcess sim({"--state", path("state.json"), "--log", path("sim.log")});
    const ReceiveTranscript t = receiveOver(sim.devicePath());
    EXPECT_EQ(t.end, ReceiveTranscript::EndU);
    ASSERT_EQ(t.sensors.size(), 2U);
    // Bytes 1 to 8 of each sensor's k field hold its serial, in the order of the saved list.
    EXPECT_EQ(std::string(t.sensors[0].k.begin() + 1, t.sensors[0].k.begin() + 9), "10500555");
    EXPECT_EQ(std::string(t.sensors[1].k.begin() + 1, t.sensors[1].k.begin() + 9), "10510001");
    EXPECT_TRUE(sim.stopsCleanly());
    EXPECT_TRUE(protocolErrors(path("sim.log")).isEmpty());
}

// Garbage bytes, coalesced writes, split writes with a delay, stray frames and busy answers are
// all switched on together. The receive result must still match the in-memory run, and none of
// these faults may be logged as a protocol error.
TEST_F(SimPty, LineFaultsDoNotChangeWhatThePcReceives) {
    SimProcess sim({"--scenario", Small, "--log", path("sim.log"), "--garbage", "3", "--coalesce", "--split", "5",
                    "--split-delay", "1", "--stray-frames", "--busy", "4"});
    const ReceiveTranscript t = receiveOver(sim.devicePath());
    EXPECT_EQ(t.end, ReceiveTranscript::EndU);
    EXPECT_EQ(t.sensors, inMemory(Small).sensors);
    // One stray frame is skipped for each command sent.
    EXPECT_EQ(t.skipped, static_cast<int>(t.commands.size()));  // the stray Z frames
    const test::SetupTranscript setup = setupOver(sim.devicePath(), {entry("10500123", "AB__T1__R__")});
    EXPECT_TRUE(setup.completed);
    // The setup dialogue sees exactly the four busy answers requested with --busy 4.
    EXPECT_EQ(setup.busy, 4);
    EXPECT_TRUE(sim.stopsCleanly());
    EXPECT_TRUE(protocolErrors(path("sim.log")).isEmpty());
}

TEST_F(SimPty, AtLineRateAnEmptyListAnswersGThenU) {
    // none.json is never created, so the simulator starts with an empty list.
    SimProcess sim({"--state", path("none.json"), "--line-rate"});
    const ReceiveTranscript t = receiveOver(sim.devicePath());
    EXPECT_EQ(t.end, ReceiveTranscript::EndU);
    EXPECT_EQ(t.commands, "G1");
    EXPECT_TRUE(t.sensors.empty());
    EXPECT_TRUE(sim.stopsCleanly());
}

TEST_F(SimPty, DumpExpectedPrintsTheExpectationAndExits) {
    QProcess p;
    // With "-" as the target, the expectation goes to standard output, and the process is expected
    // to exit by itself.
    p.start(Simulator, {"--scenario", Small, "--dump-expected", "-"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QJsonArray sensors = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("sensors").toArray();
    ASSERT_EQ(sensors.size(), 2);
    const QJsonObject first = sensors.at(0).toObject();
    EXPECT_EQ(first.value("serial").toString(), "10500123");
    EXPECT_NEAR(first.value("expected").toObject().value("resistive").toObject().value("i3resMicroAmpPeak").toDouble(), 60.0, 1e-6);
    EXPECT_EQ(sensors.at(1).toObject().value("expected").toObject().value("totalColumn").toString(), "CURRENT HIGH");
}

TEST_F(SimPty, ABadScenarioIsRefusedWithItsReason) {
    QFile bad(path("bad.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A frequency of 55 is neither 50 nor 60, so loading this scenario must fail.
    bad.write(R"({"sensors":[{"serial":"1","frequency":55}]})");
    bad.close();
    QProcess p;
    p.start(Simulator, {"--scenario", path("bad.json")});
    ASSERT_TRUE(p.waitForFinished(10000));
    // A refused scenario exits with status 2 and gives its reason on standard error.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains("50 or 60"));
}

}  // namespace
}  // namespace varnek::sim
