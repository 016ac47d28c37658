/*
 * Runs USB_ftdi over the real serial port stream against a pseudo-terminal, with one
 * QCoreApplication shared by the whole suite. The tests open the port named by ProgramSettings and
 * exchange a command and both kinds of reply. They wait on a WorkerThread while the main thread
 * keeps processing events, and check that silence times out with the output untouched. They also
 * check that Write purges earlier input, that many frames span buffer refills, and that reopening,
 * hanging up and a missing device behave as the link reports.
 */
#include "PtyPair.h"

#include "base/ProgramSettings.h"
#include "base/WorkerThread.h"
#include "transceiver/SerialPortStream.h"
#include "transceiver/UsbFtdi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace varnek::test {
namespace {

class SerialPortStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // argc and argv are static because QCoreApplication requires them to stay valid for as
        // long as it exists.
        static int argc = 1;
        static char name[] = "test_transceiver_serial";
        static char* argv[] = {name, nullptr};
        // The function-local static keeps the application alive for the rest of the process, and
        // the check avoids creating a second one.
        if (QCoreApplication::instance() == nullptr) static QCoreApplication app(argc, argv);
    }

    // Each test gets a fresh PtyPair from the fixture, and the test stops at once when no
    // pseudo-terminal could be opened.
    void SetUp() override { ASSERT_TRUE(pty.ok()) << "no pseudo-terminal"; }

    PtyPair pty;
};

struct Read {
    LinkResult result = LinkResult::LinkTimeout;
    Bytes bytes;
};

Read readEscaped(USB_ftdi& link) {
    std::array<std::uint8_t, 512> out{};
    const FrameRead read = link.ReadEscapedFrame(out);
    return {read.result, read.result == LinkResult::LinkOk ? Bytes(out.begin(), out.begin() + read.count) : Bytes{}};
}

const Bytes GReply{0x02, 'G', 0x4D, 0xF2, 0x03};

// The port comes from the setting, as the sessions take it.
TEST_F(SerialPortStreamTest, OpensTheDeviceNamedBySettingAndTalksBothWays) {
    QTemporaryDir dir;
    // Settings live in an INI file inside a temporary directory, so the test neither reads nor
    // changes the user's real settings.
    ProgramSettings settings(
        std::make_unique<QSettings>(dir.filePath("user.ini"), QSettings::IniFormat), QString());
    settings.setValue(ProgramSettings::kTransceiverPort, pty.devicePath());
    // The stream takes its port from the setting written just above, which points at the
    // pseudo-terminal.
    USB_ftdi link(makeSerialPortStream(settings), LinkWaits{2000, 2000});
    ASSERT_TRUE(link.Open());

    ASSERT_EQ(link.Write(checkedCommand('G')), LinkResult::LinkOk);
    EXPECT_EQ(pty.receive(5, 2000), checkedCommand('G'));

    pty.send(GReply);
    const Read reply = readEscaped(link);
    ASSERT_EQ(reply.result, LinkResult::LinkOk);
    EXPECT_EQ(reply.bytes, (Bytes{'G', 0x4D, 0xF2, 0x03}));

    pty.send({'*', 'p', '!'});
    std::array<std::uint8_t, 256> out{};
    const FrameRead read = link.ReadMarkedReply(out);
    ASSERT_EQ(read.result, LinkResult::LinkOk);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + read.count), (Bytes{'*', 'p'}));
}

// The link waits on a worker, as the windows run it: the thread that started the read keeps
// running its events meanwhile, and a timer of its own gets to send the reply the read is
// waiting for. The port is opened, used and let go on the worker, the thread it belongs to.
TEST_F(SerialPortStreamTest, EventsRunWhileTheLinkWaitsOnItsWorker) {
    // Waits of 10 s leave ample time for the timer on the main thread to fire and send the reply.
    USB_ftdi link(makeSerialPortStream(pty.devicePath()), LinkWaits{10000, 10000});
    WorkerThread worker;
    bool opened = false;
    worker.runAndWait([&] { opened = link.Open(); });
    ASSERT_TRUE(opened);
    std::atomic<bool> done{false};
    Read reply;
    // post returns at once, so the blocking read runs on the worker while this thread goes on to
    // process events.
    worker.post([&] {
        reply = readEscaped(link);
        done = true;
    });
    bool fired = false;
    // The timer fires only if the main thread keeps processing events while the worker is blocked
    // in the read.
    QTimer::singleShot(50, [&] {
        fired = true;
        pty.send(GReply);
    });
    const QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(done.load());
    EXPECT_TRUE(fired);
    ASSERT_EQ(reply.result, LinkResult::LinkOk);
    EXPECT_EQ(reply.bytes, (Bytes{'G', 0x4D, 0xF2, 0x03}));
    // Close runs on the worker because the port belongs to the thread that opened it.
    worker.runAndWait([&] { EXPECT_TRUE(link.Close()); });
}

TEST_F(SerialPortStreamTest, SilenceTimesOutAndLeavesOutputUntouched) {
    USB_ftdi link(makeSerialPortStream(pty.devicePath()), LinkWaits{200, 200});
    ASSERT_TRUE(link.Open());
    std::array<std::uint8_t, 512> out;
    out.fill(0xEE);
    EXPECT_EQ(link.ReadEscapedFrame(out).result, LinkResult::LinkTimeout);
    // The marked reader gets only the first kMarkedReplyRoom bytes of the same array, so the fill
    // check covers both reads.
    const FrameRead marked = link.ReadMarkedReply(std::span(out).first<kMarkedReplyRoom>());
    EXPECT_EQ(marked.result, LinkResult::LinkTimeout);
    EXPECT_EQ(marked.count, 0);
    for (std::uint8_t b : out) ASSERT_EQ(b, 0xEE);
}

TEST_F(SerialPortStreamTest, WriteDropsBytesQueuedBeforeIt) {
    USB_ftdi link(makeSerialPortStream(pty.devicePath()), LinkWaits{2000, 2000});
    ASSERT_TRUE(link.Open());
    pty.send({0x02, 'K', 0x03});
    // Waiting until the stale frame reaches the device side makes sure the purge in Write drops
    // it, not some later read.
    ASSERT_TRUE(pty.deviceHasInput(2000));
    ASSERT_EQ(link.Write(shortCommand('F')), LinkResult::LinkOk);
    pty.send({0x02, 'F', 0x03});
    EXPECT_EQ(readEscaped(link).bytes, (Bytes{'F', 0x03}));
}

TEST_F(SerialPortStreamTest, FramesQueuedBeyondOneBufferAreAllRead) {
    USB_ftdi link(makeSerialPortStream(pty.devicePath()), LinkWaits{2000, 2000});
    ASSERT_TRUE(link.Open());
    Bytes all;
    std::vector<Bytes> expected;
    for (int i = 0; i < 5; ++i) {
        Bytes payload{'K'};
        for (int j = 0; j < 300; ++j) payload.push_back(static_cast<std::uint8_t>(i * 7 + j));
        const Bytes wire = replyFrame(payload, false);
        all.insert(all.end(), wire.begin(), wire.end());
        payload.push_back(ETX);
        expected.push_back(payload);
    }
    // 5 frames of 301 payload bytes each, sent at once, so later frames arrive after earlier reads
    // have refilled the buffer.
    pty.send(all);
    for (const Bytes& frame : expected) {
        const Read read = readEscaped(link);
        ASSERT_EQ(read.result, LinkResult::LinkOk);
        EXPECT_EQ(read.bytes, frame);
    }
}

TEST_F(SerialPortStreamTest, OpenTwiceStaysUsableAndCloseEndsWrites) {
    USB_ftdi link(makeSerialPortStream(pty.devicePath()), LinkWaits{2000, 2000});
    ASSERT_TRUE(link.Open());
    ASSERT_TRUE(link.Open());
    ASSERT_EQ(link.Write(shortCommand('R')), LinkResult::LinkOk);
    EXPECT_EQ(pty.receive(3, 2000), shortCommand('R'));
    EXPECT_TRUE(link.Close());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.Write(shortCommand('R')), LinkResult::LinkWriteFailed);
}

TEST_F(SerialPortStreamTest, VanishedDeviceEndsReadsAndWrites) {
    USB_ftdi link(makeSerialPortStream(pty.devicePath()), LinkWaits{1000, 1000});
    ASSERT_TRUE(link.Open());
    // Both ends of the pseudo-terminal close under an open link.
    pty.hangUp();
    std::array<std::uint8_t, 512> out{};
    EXPECT_EQ(link.ReadEscapedFrame(out).result, LinkResult::LinkTimeout);
    EXPECT_EQ(link.ReadMarkedReply(std::span(out).first<kMarkedReplyRoom>()).result, LinkResult::LinkTimeout);
    EXPECT_EQ(link.Write(shortCommand('R')), LinkResult::LinkWriteFailed);
    // Close still succeeds after the device has vanished.
    EXPECT_TRUE(link.Close());
}

TEST_F(SerialPortStreamTest, MissingDeviceDoesNotOpen) {
    // A path with no device behind it, opened with the default waits.
    USB_ftdi link(makeSerialPortStream(QStringLiteral("/dev/varnek-no-such-port")));
    EXPECT_FALSE(link.Open());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.Write(checkedCommand('G')), LinkResult::LinkWriteFailed);
}

}  // namespace
}  // namespace varnek::test
