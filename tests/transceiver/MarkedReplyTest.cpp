/*
 * Drives ReadMarkedReply through LinkHarness. A reply starts at '*' or STX and ends at '!' or ETX.
 * The delivered reply keeps its start marker, drops the end marker and is not unescaped. A new
 * start marker restarts the reply, and bytes before any start marker are kept when no start came.
 * One read waits at most 10 s. More than 255 bytes before the end marker is not a reply and is
 * skipped to the next start marker.
 */
#include "LinkHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnek::test {
namespace {

struct ReplyCase {
    std::string name;
    std::vector<Bytes> chunks;
    std::vector<Bytes> replies;
};

TEST(ReadMarkedReply, Framing) {
    // Either start marker pairs with either end marker, and an STX start is kept in the reply just
    // as '*' is.
    const ReplyCase cases[] = {
        {"star and bang", {text("*p!")}, {text("*p")}},
        {"STX and bang", {{0x02, 'p', '!'}}, {{0x02, 'p'}}},
        {"star and ETX", {{'*', 'r', 0x03}}, {text("*r")}},
        {"garbage before the start marker", {text("xy*q!")}, {text("*q")}},
        {"a start marker restarts the reply", {text("*q*r!")}, {text("*r")}},
        {"two replies in one read", {text("*q!*r!")}, {text("*q"), text("*r")}},
        {"reply in pieces", {text("*"), text("p"), text("!")}, {text("*p")}},
        {"no escapes in marked replies", {{'*', 'q', 0x10, 0x22, '!'}}, {{'*', 'q', 0x10, 0x22}}},
        // Without a start marker the bytes before the end marker are delivered as they are.
        {"end marker without start", {text("p!")}, {text("p")}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        h.link->Open();
        for (const Bytes& chunk : c.chunks) h.stream->addChunk(chunk);
        for (const Bytes& reply : c.replies) {
            const LinkHarness::Read read = h.readMarked();
            ASSERT_EQ(read.result, LinkResult::LinkOk);
            EXPECT_EQ(read.bytes, reply);
        }
        EXPECT_EQ(h.readMarked().result, LinkResult::LinkTimeout) << "more replies than expected";
    }
}

TEST(ReadMarkedReply, WaitsTenSecondsAndLeavesOutputUntouched) {
    LinkHarness h;
    h.link->Open();
    // Exactly 10000 ms is still within the wait; 10001 ms on the next read is not.
    h.stream->addChunk(text("*p!"), 10000);
    EXPECT_EQ(h.readMarked().bytes, text("*p"));

    h.stream->addChunk(text("*p!"), 10001);
    std::array<std::uint8_t, 256> out;
    out.fill(0xEE);
    const FrameRead read = h.link->ReadMarkedReply(out);
    EXPECT_EQ(read.result, LinkResult::LinkTimeout);
    EXPECT_EQ(read.count, 0);
    for (std::uint8_t b : out) ASSERT_EQ(b, 0xEE);
}

TEST(ReadMarkedReply, AtMost255BytesBeforeTheEndMarker) {
    // Builds a reply of exactly length bytes: "*q" followed by length minus 2 'd' bytes.
    const auto reply = [](int length) { return concat({text("*q"), Bytes(length - 2, 'd')}); };
    LinkHarness h;
    h.link->Open();
    // 255 bytes plus '!' is the longest reply; the 256-byte reply after it has no room for its end
    // marker.
    h.stream->queueNow(concat({reply(255), text("!"), reply(256), text("!*r!")}));
    const LinkHarness::Read longest = h.readMarked();
    ASSERT_EQ(longest.result, LinkResult::LinkOk);
    EXPECT_EQ(longest.bytes, reply(255));
    // One byte more is no reply: it is skipped up to the next start marker.
    EXPECT_EQ(h.readMarked().bytes, text("*r"));
    EXPECT_EQ(h.readMarked().result, LinkResult::LinkTimeout);
}

TEST(ReadMarkedReply, ManyRepliesQueuedAtOnceAreAllDelivered) {
    LinkHarness h;
    h.link->Open();
    Bytes queued;
    // 400 replies of 3 bytes, 1200 in all, are queued at once, so most reads are served from
    // pending bytes.
    for (int i = 0; i < 400; ++i) queued.insert(queued.end(), {'*', 'q', '!'});
    queued.insert(queued.end(), {'*', 'r', '!'});
    h.stream->queueNow(queued);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(h.readMarked().bytes, text("*q")) << "reply " << i;
    EXPECT_EQ(h.readMarked().bytes, text("*r"));
}

}  // namespace
}  // namespace varnek::test
