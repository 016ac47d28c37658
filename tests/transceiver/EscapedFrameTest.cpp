/*
 * Drives ReadEscapedFrame of a USB_ftdi link through LinkHarness, scripting MemoryStream chunks
 * and their delays. A delivered frame leaves out the STX, undoes each DLE escape and keeps the
 * closing ETX. Bytes read past a frame stay pending in the link for the next call. One read waits
 * at most 4 s in total. Decoded frames longer than the 512-byte output are dropped, and reading
 * picks up again at the following frame. Whether a frame has begun and whether an escape is due
 * survive a timeout, but the bytes that call had gathered do not.
 */
#include "LinkHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnek::test {
namespace {

// One scripted case: the chunks are queued in order, then one read is made for each expected
// frame.
struct FrameCase {
    std::string name;
    std::vector<Bytes> chunks;   // each delivered by one read
    std::vector<Bytes> frames;   // what successive reads deliver
};

TEST(ReadEscapedFrame, Framing) {
    // An STX always restarts assembly, so bytes before it are lost. Outside a frame a DLE is
    // dropped and the byte after it is kept unshifted, as the two cases with 0x10 0x22 show.
    const FrameCase cases[] = {
        {"plain frame", {{0x02, 'G', 0x4D, 0xF2, 0x03}}, {{'G', 0x4D, 0xF2, 0x03}}},
        {"garbage before STX", {{0xFF, 0x00, 'A', 0x02, 'U', 0x03}}, {{'U', 0x03}}},
        {"escaped STX is data", {{0x02, '?', 0x10, 0x22, 'A', 0x03}}, {{'?', 0x02, 'A', 0x03}}},
        {"escaped ETX and DLE", {{0x02, '?', 0x10, 0x23, 0x10, 0x30, 0x03}}, {{'?', 0x03, 0x10, 0x03}}},
        {"escape split across reads", {{0x02, '?', 0x10}, {0x22, 0x03}}, {{'?', 0x02, 0x03}}},
        {"frame in three reads", {{0x02}, {'K', '1'}, {'2', 0x03}}, {{'K', '1', '2', 0x03}}},
        {"STX restarts the frame", {{0x02, 'A', 'B', 0x02, 'C', 0x03}}, {{'C', 0x03}}},
        {"DLE before STX escapes nothing", {{0x10, 0x22, 0x02, 'U', 0x03}}, {{'U', 0x03}}},
        {"DLE outside a frame escapes nothing", {{0x10, 0x22, 'A', 0x03}}, {{0x22, 'A', 0x03}}},
        {"two frames in one read", {{0x02, 'K', 0x03, 0x02, 'U', 0x03}}, {{'K', 0x03}, {'U', 0x03}}},
        {"frame ends, next begins in the same read",
         {{0x02, 'K', 0x03, 0x02, 'F'}, {'1', 0x03}},
         {{'K', 0x03}, {'F', '1', 0x03}}},
        // Without a start marker the bytes up to ETX are delivered as they are.
        {"ETX without STX", {{'A', 'B', 0x03}}, {{'A', 'B', 0x03}}},
        {"empty frame", {{0x02, 0x03}}, {{0x03}}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        h.link->Open();
        for (const Bytes& chunk : c.chunks) h.stream->addChunk(chunk);
        for (const Bytes& frame : c.frames) {
            const LinkHarness::Read read = h.readEscaped();
            ASSERT_EQ(read.result, LinkResult::LinkOk);
            EXPECT_EQ(read.bytes, frame);
        }
        // One read past the expected frames must time out, proving that the chunks held no extra
        // frame.
        EXPECT_EQ(h.readEscaped().result, LinkResult::LinkTimeout) << "more frames than expected";
    }
}

// The first read takes the whole chunk but returns after the first ETX. The three bytes 0x02 'U'
// 0x03 stay pending, and the second read serves them without calling wait again.
TEST(ReadEscapedFrame, SecondFrameOfAReadNeedsNoWait) {
    LinkHarness h;
    h.opened({{0x02, 'K', 0x03, 0x02, 'U', 0x03}});
    ASSERT_EQ(h.readEscaped().result, LinkResult::LinkOk);
    EXPECT_EQ(h.link->pendingCount(), 3);
    const int waits = h.log->waitCalls;
    EXPECT_EQ(h.readEscaped().bytes, (Bytes{'U', 0x03}));
    EXPECT_EQ(h.log->waitCalls, waits);
    EXPECT_EQ(h.link->pendingCount(), 0);
}

TEST(ReadEscapedFrame, WaitsFourSecondsForTheWholeFrame) {
    struct Case {
        int delayMs;
        LinkResult result;
    };
    // The limit is inclusive: a frame arriving at exactly 4000 ms is read, and one arriving at
    // 4001 ms is not.
    for (const Case c : {Case{4000, LinkResult::LinkOk}, Case{4001, LinkResult::LinkTimeout}}) {
        LinkHarness h;
        h.link->Open();
        h.stream->addChunk({0x02, 'U', 0x03}, c.delayMs);
        EXPECT_EQ(h.readEscaped().result, c.result) << "delay " << c.delayMs;
    }
    // The wait is counted from the start of the read, not again for every chunk: a frame that
    // trickles in for longer than 4 s is not read.
    LinkHarness h;
    h.link->Open();
    h.stream->addChunk({0x02, 'U'}, 3000);
    h.stream->addChunk({0x03}, 3000);
    EXPECT_EQ(h.readEscaped().result, LinkResult::LinkTimeout);
    // The read gives up exactly at the 4000 ms deadline, before the second chunk at 6000 ms.
    EXPECT_EQ(h.log->elapsedMs, 4000);
}

TEST(ReadEscapedFrame, TimeoutLeavesOutputUntouched) {
    LinkHarness h;
    h.opened({{0x02, 'K', '1'}});
    std::array<std::uint8_t, 512> out;
    out.fill(0xEE);
    // On timeout the read reports zero bytes and writes nothing into the output, as the untouched
    // 0xEE fill shows.
    const FrameRead read = h.link->ReadEscapedFrame(out);
    EXPECT_EQ(read.result, LinkResult::LinkTimeout);
    EXPECT_EQ(read.count, 0);
    for (std::uint8_t b : out) ASSERT_EQ(b, 0xEE);
    EXPECT_EQ(h.log->elapsedMs, 4000);
}

// A timeout loses what this call assembled, but whether a frame has begun and whether an escape
// is due carry over to the next call.
TEST(ReadEscapedFrame, FrameStateOutlivesATimeout) {
    LinkHarness h;
    h.link->Open();
    // The chunk ends on a DLE, so an escape is due when the next chunk, 5 s later, misses the 4 s
    // wait.
    h.stream->addChunk({0x02, 'K', '1', 0x10});
    h.stream->addChunk({0x22, 'Z', 0x03}, 5000);
    EXPECT_EQ(h.readEscaped().result, LinkResult::LinkTimeout);
    EXPECT_TRUE(h.link->escapedScanner().inFrame());
    EXPECT_TRUE(h.link->escapedScanner().escapePending());
    // 'K' and '1' are lost with the timeout, but the frame and the pending escape carry over: 0x22
    // decodes to 0x02 with no new STX.
    EXPECT_EQ(h.readEscaped().bytes, (Bytes{0x02, 'Z', 0x03}));
}

TEST(ReadEscapedFrame, MoreThanOneBufferQueuedIsReadInTurns) {
    LinkHarness h;
    h.link->Open();
    Bytes queued;
    std::vector<Bytes> expected;
    for (int i = 0; i < 5; ++i) {
        Bytes payload{'K'};
        // Payloads of 301 to 305 bytes whose values wrap past 0xFF and so include bytes that must
        // be escaped. Together they exceed three link buffers, so frames straddle buffer refills.
        for (int j = 0; j < 300 + i; ++j) payload.push_back(static_cast<std::uint8_t>(j + i));
        const Bytes wire = replyFrame(payload, false);
        queued.insert(queued.end(), wire.begin(), wire.end());
        // With false passed to replyFrame, the delivered frame is the payload followed by ETX
        // alone.
        payload.push_back(ETX);
        expected.push_back(payload);
    }
    ASSERT_GT(queued.size(), 3u * LinkBufferSize);
    h.stream->queueNow(queued);
    for (const Bytes& frame : expected) {
        const LinkHarness::Read read = h.readEscaped();
        ASSERT_EQ(read.result, LinkResult::LinkOk);
        EXPECT_EQ(read.bytes, frame);
    }
    EXPECT_EQ(h.readEscaped().result, LinkResult::LinkTimeout);
}

// Builds a frame whose decoded payload has the given length. With escaped set, each byte is 0x05,
// which takes two wire bytes, so the size limit is shown to count decoded bytes rather than wire
// bytes.
Bytes frameOfLength(int payloadLength, bool escaped) {
    Bytes payload(static_cast<std::size_t>(payloadLength), escaped ? 0x05 : 'x');
    return replyFrame(payload, false);
}

TEST(ReadEscapedFrame, OversizeFrameIsDroppedAndTheNextOneKept) {
    struct Case {
        std::string name;
        Bytes first;
        bool delivered;
    };
    // The output holds 512 bytes, so 511 payload bytes plus ETX is the largest frame delivered.
    // Garbage with no STX also counts toward the limit.
    const Case cases[] = {
        {"511 bytes and ETX fit", frameOfLength(511, false), true},
        {"511 escaped bytes and ETX fit", frameOfLength(511, true), true},
        {"512 bytes and ETX do not", frameOfLength(512, false), false},
        {"512 escaped bytes and ETX do not", frameOfLength(512, true), false},
        {"far too long", frameOfLength(2000, true), false},
        {"600 bytes of garbage before any STX", Bytes(600, 'g'), false},
    };
    // The frame after the oversize one includes an escape, so skipping must not leave the decoder
    // mid-escape.
    const Bytes next{0x02, 'U', 0x10, 0x22, 0x03};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        h.link->Open();
        h.stream->queueNow(concat({c.first, next}));
        if (c.delivered) {
            const LinkHarness::Read read = h.readEscaped();
            ASSERT_EQ(read.result, LinkResult::LinkOk);
            EXPECT_EQ(read.bytes.size(), 512u);
        }
        EXPECT_EQ(h.readEscaped().bytes, (Bytes{'U', 0x02, 0x03}));
        EXPECT_EQ(h.readEscaped().result, LinkResult::LinkTimeout);
    }
}

// The rest of an oversize frame that arrives after a timeout is still skipped.
TEST(ReadEscapedFrame, OversizeFrameIsSkippedAcrossATimeout) {
    LinkHarness h;
    h.link->Open();
    const Bytes big = frameOfLength(700, false);
    h.stream->addChunk(Bytes(big.begin(), big.begin() + 600));
    // The first read times out partway through the 700-byte frame. The next read must still
    // discard its last 100-odd bytes and ETX before it finds 'U'.
    h.stream->addChunk(concat({Bytes(big.begin() + 600, big.end()), {0x02, 'U', 0x03}}), 5000);
    EXPECT_EQ(h.readEscaped().result, LinkResult::LinkTimeout);
    EXPECT_EQ(h.readEscaped().bytes, (Bytes{'U', 0x03}));
}

}  // namespace
}  // namespace varnek::test
