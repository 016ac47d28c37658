// Peers that never stop: a frame that trickles or floods in, and dialogues that go past what a
// transceiver can send. Time is simulated by the in-memory stream.

#include "DialogueHarness.h"

#include "transceiver/ReceiveTexts.h"

#include <gmock/gmock.h>

namespace varnek::test {
namespace {

using ::testing::StartsWith;

struct LinkCase {
    const char* name;
    bool marked;           // a marked reply (setup) or a reply frame (receive)
    std::vector<Bytes> chunks;
    int delayMs;           // before each chunk
    LinkResult result;
    long long elapsedMs;   // simulated time the read took
};

std::vector<Bytes> bytesOneByOne(const Bytes& frame) {
    std::vector<Bytes> out;
    for (std::uint8_t b : frame) out.push_back({b});
    return out;
}

// A start marker, then `chunks` chunks of 512 bytes that hold no end marker.
std::vector<Bytes> flood(std::uint8_t start, int chunks) {
    std::vector<Bytes> out{{start}};
    for (int i = 0; i < chunks; ++i) out.push_back(Bytes(512, 'Z'));
    return out;
}

TEST(BoundedWait, AFrameMustBeCompleteWithinItsWaitFromItsStart) {
    const Bytes g = reply('G', {});  // 5 bytes on the wire
    const Bytes p{MarkStart, 'p', MarkEnd};
    const LinkCase cases[] = {
        {"reply frame trickling one byte every 0.8 s: complete at 4 s", false, bytesOneByOne(g), 800, LinkResult::LinkOk, 4000},
        {"reply frame trickling one byte every 1.5 s", false, bytesOneByOne(g), 1500, LinkResult::LinkTimeout, 4000},
        {"reply frame flooded without an end", false, flood(STX, 200), 100, LinkResult::LinkTimeout, 4000},
        {"marked reply trickling one byte every 4 s", true, bytesOneByOne(p), 4000, LinkResult::LinkTimeout, 10000},
        {"marked reply flooded without an end", true, flood(MarkStart, 300), 50, LinkResult::LinkTimeout, 10000},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<MemoryStream>();
        MemoryStream& stream = *owned;
        const auto log = owned->log();
        for (const Bytes& chunk : c.chunks) stream.addChunk(chunk, c.delayMs);
        USB_ftdi link(std::move(owned));
        ASSERT_TRUE(link.Open());
        std::array<std::uint8_t, 512> out{};
        const FrameRead read = c.marked ? link.ReadMarkedReply(std::span(out).first<kMarkedReplyRoom>())
                                        : link.ReadEscapedFrame(out);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(log->elapsedMs, c.elapsedMs);
        if (read.result == LinkResult::LinkTimeout) {
            EXPECT_EQ(read.count, 0);
            // What was still to come was never waited for.
            EXPECT_GT(stream.scriptedCount(), 0);
        }
    }
}

TEST(BoundedDialogue, ATricklingTransceiverIsNoTransceiver) {
    DialogueHarness h;
    // The G reply comes a byte every 1.5 s: whole after 7.5 s, past the 4 s a reply may take.
    h.stream->setResponder([answered = false](std::span<const std::uint8_t>) mutable {
        std::vector<MemoryStream::Chunk> chunks;
        if (answered) return chunks;
        answered = true;
        for (std::uint8_t b : gReply()) chunks.push_back({{b}, 1500});
        return chunks;
    });
    EXPECT_EQ(h.run(), ReceiveOutcome::Silent);
    EXPECT_EQ(h.letters(), "G");
    ASSERT_EQ(h.prompter.asked().size(), 1u);
    EXPECT_EQ(h.prompter.asked()[0].text, receive::kNoTransceiver);
    EXPECT_EQ(h.log->elapsedMs, 4000);
    EXPECT_FALSE(h.link->isOpen());
}

// More than a transceiver can send, each answered by the transceiver as the PC asks.
TEST(BoundedDialogue, MoreThanATransceiverHoldsEndsTheDialogue) {
    struct Case {
        const char* name;
        std::function<void(DialogueHarness&)> script;
        const char* reason;
        int filledRows;  // rows that show a sensor when it ends
    };
    const Bytes stray = reply('Z', QByteArray("stray"));
    const Case cases[] = {
        {"31 sensors",
         [](DialogueHarness& h) {
             h.transceiver.then(gReply());
             for (int i = 0; i < 31; ++i) h.plainSensor(QByteArray::number(10500001 + i).constData());
             h.transceiver.then(uReply());
         },
         "The transceiver sent more sensors than a setup list holds (30).", 30},
        {"a block after the 64th further block",
         [](DialogueHarness& h) {
             h.transceiver.then(gReply());
             h.transceiver.then(kReply("10500001", 0));
             h.transceiver.then(fReply("10500001", 0));
             h.transceiver.then(reply('?', blockData(fullBlock(600))));
             for (int i = 1; i <= 64; ++i) h.transceiver.then(reply('+', blockData(fullBlock(600 - 8 * i))));
             // N is not heard: the blocks go on.
             h.transceiver.then(reply('+', blockData(fullBlock(40))));
             h.transceiver.then(uReply());
         },
         "The transceiver sent more surge blocks of one sensor than its counter keeps (65).", 1},
        {"first blocks over and over",
         [](DialogueHarness& h) {
             h.transceiver.then(gReply());
             h.transceiver.then(kReply("10500001", 0));
             h.transceiver.then(fReply("10500001", 0));
             for (int i = 0; i < 70; ++i) h.transceiver.then(reply('?', blockData(fullBlock(600))));
             h.transceiver.then(uReply());
         },
         "The transceiver sent more surge blocks of one sensor than its counter keeps (65).", 1},
        {"frames to skip without an end",
         [&stray](DialogueHarness& h) {
             h.transceiver.then(gReply());
             h.transceiver.then(std::vector<Bytes>(ReceiveDialogue::kMaxFrames + 10, stray));
             h.transceiver.then(uReply());
         },
         "The transceiver sent more than 4024 frames, more than a setup list of 30 sensors gives.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogueHarness h;
        c.script(h);
        EXPECT_EQ(h.run(), ReceiveOutcome::Overrun);
        ASSERT_EQ(h.prompter.asked().size(), 1u);
        EXPECT_EQ(h.prompter.asked()[0].kind, Prompter::Kind::Warning);
        EXPECT_EQ(h.prompter.asked()[0].text, receive::kNoTransceiver + QLatin1Char('\n') + QString::fromLatin1(c.reason));
        EXPECT_FALSE(h.link->isOpen());
        int filled = 0;
        for (int r = 0; r < h.grid.rowCount(); ++r) filled += h.grid.cell(r, ReceiveGridRow::Serial).isEmpty() ? 0 : 1;
        EXPECT_EQ(filled, c.filledRows);
    }
}

}  // namespace
}  // namespace varnek::test
