// The setup dialogue end to end: the command line and the core against the transceiver
// simulator on a pseudo-terminal, which checks every entry byte by byte.

#include "SetupFixture.h"
#include "SimProcess.h"

#include "Cli.h"
#include "base/Prompter.h"
#include "transceiver/SerialPortStream.h"
#include "transceiver/SetupSession.h"
#include "transceiver/SetupTexts.h"
#include "transceiver/SetupTransfer.h"
#include "transceiver/UsbFtdi.h"

#include <gtest/gtest.h>

namespace varnek::cli {
// The command is declared here so the tests can call it in-process with their own environment.
int setupCommand(CommandEnv& env);
}

using namespace varnek;
using namespace varnek::setup;
using varnek::test::SetupFixture;
using varnek::test::SimProcess;

namespace {

struct CliRun {
    int code;
    QStringList out;
    QString err;
};

// The setup command runs in-process with its stdout and stderr captured in strings. Both data
// paths point at the fixture's directory, and empty output lines are dropped before counting.
CliRun runSetup(const SetupFixture& fx, const QStringList& args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    cli::CommandEnv env{DataPaths::forDataDir(fx.dir.path(), fx.dir.path()), args, o, e};
    const int code = cli::setupCommand(env);
    o.flush();
    e.flush();
    return {code, out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), err};
}

// Builds the entry texts a session would produce for these serials, bypassing the selection boxes.
// The lookup result is dereferenced, so every serial must be registered.
QStringList entryTexts(const SetupFixture& fx, const QStringList& serials) {
    ScriptedPrompter prompter;
    SetupSession session(*fx.database, prompter);
    for (const QString& s : serials) session.addArrester(*session.query().arrester(s.toLongLong()));
    return session.list().entries();
}

TEST(SetupSim, CommandLineSendsTheListInOrder) {
    SetupFixture fx;
    SimProcess sim;
    ASSERT_FALSE(sim.device().isEmpty());
    // 10500001 appears twice, so duplicates must be sent twice, each with its own "entry i/4"
    // line.
    const QStringList serials = {"10500005", "10500001", "10500003", "10500001"};
    const CliRun run = runSetup(fx, QStringList{"--port", sim.device()} + serials);
    EXPECT_EQ(run.code, cli::kOk) << run.err.toStdString();
    const QStringList expected = entryTexts(fx, serials);
    ASSERT_EQ(run.out.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(run.out[i], QStringLiteral("entry %1/4 accepted: %2").arg(i + 1).arg(expected[i]));
    // The simulator is stopped before its state file and log are read, so all of its output is
    // written.
    sim.stop();
    EXPECT_EQ(sim.storedEntries(), expected);
    EXPECT_FALSE(sim.log().contains(QStringLiteral("PROTOCOL ERROR")));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(SetupSim, CommandLineFailsWithoutATransceiver) {
    SetupFixture fx;
    // The port path names nothing that exists, so the command fails before printing any accepted
    // entry.
    const CliRun run = runSetup(fx, {"--port", fx.dir.filePath(QStringLiteral("no-such-device")), "10500001"});
    EXPECT_EQ(run.code, cli::kFailed);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(kNoTransceiver));
}

TEST(SetupSim, CommandLineFailsWhenTheTransceiverFallsSilent) {
    SetupFixture fx;
    // q, q, r and one p; the second entry is never acknowledged (a 10 s wait).
    SimProcess sim({"--silence-after", "4"});
    ASSERT_FALSE(sim.device().isEmpty());
    // Only the first entry is acknowledged, so exactly one accepted line is printed before the
    // failure.
    const CliRun run = runSetup(fx, {"--port", sim.device(), "10500001", "10500002"});
    EXPECT_EQ(run.code, cli::kFailed);
    EXPECT_EQ(run.out.size(), 1);
    EXPECT_TRUE(run.err.contains(kNoTransceiver));
}

TEST(SetupSim, CommandLineRefusesUnknownSensorsBeforeSending) {
    SetupFixture fx;
    // The port is never opened; 10599999 is unknown, and the command refuses the whole list by
    // that serial.
    const CliRun run = runSetup(fx, {"--port", fx.dir.filePath(QStringLiteral("unused")), "10500001", "10599999"});
    EXPECT_EQ(run.code, cli::kFailed);
    EXPECT_TRUE(run.err.contains(QStringLiteral("no registered sensor 10599999")));
    // Running with no arguments at all is a usage error, distinct from a failure.
    EXPECT_EQ(runSetup(fx, {}).code, cli::kUsage);
}

TEST(SetupSim, InterruptedTransferResumesWithoutDoubles) {
    SetupFixture fx;
    SimProcess sim({"--silence-after", "6", "--busy", "2"});
    ASSERT_FALSE(sim.device().isEmpty());
    const QStringList list = entryTexts(fx, {"10500001", "10500002", "10500003", "10500004", "10500005"});
    SetupTransferState state;
    // Shorter waits than the window's, so the broken-off transfer ends soon.
    USB_ftdi link(makeSerialPortStream(sim.device()), LinkWaits{1500, 1500});
    ScriptedPrompter prompter({}, Prompter::Button::No);
    SetupProgress progress;
    SetupTransfer transfer(link, prompter, state, progress);
    // The first run breaks off after three acknowledged entries, and the state remembers position
    // 3.
    EXPECT_EQ(transfer.transfer(list), SendResult::NoTransceiver);
    EXPECT_EQ(state.entryPosition(), 3);
    // The second run resumes from index 3 and resets the position to 0; the simulator then holds
    // the list exactly once, with no doubles.
    EXPECT_EQ(transfer.transfer(list), SendResult::Completed);
    EXPECT_EQ(state.entryPosition(), 0);
    sim.stop();
    EXPECT_EQ(sim.storedEntries(), list);
    EXPECT_FALSE(sim.log().contains(QStringLiteral("PROTOCOL ERROR")));
}

}  // namespace
