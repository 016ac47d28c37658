/*
 * Checks the escape rule of the transceiver framing. Bytes below 0x20 go on the wire as DLE
 * followed by the byte plus 0x20, and all other bytes go as they are. escapedMessage wraps an
 * escaped body between STX and ETX after a letter that is not escaped. A round trip through
 * replyFrame and EscapedFrameScanner shows that the reader restores every byte value.
 */
#include "transceiver/EscapedFrameScanner.h"
#include "transceiver/Frames.h"

#include <gtest/gtest.h>

namespace varnek {
namespace {

TEST(EscapeRule, BytesBelow0x20TravelAsDlePlusOffset) {
    struct Case {
        Bytes body;
        Bytes wire;
    };
    // Worked example: in 0x41 0x05 0x42 only 0x05 is below 0x20, so it becomes 0x10 0x25 and the
    // wire grows by one byte. 0x20 is the lowest value left alone, and an empty body stays empty.
    const Case cases[] = {
        {{0x00}, {0x10, 0x20}},
        {{0x02}, {0x10, 0x22}},
        {{0x03}, {0x10, 0x23}},
        {{0x10}, {0x10, 0x30}},
        {{0x1F}, {0x10, 0x3F}},
        {{0x20}, {0x20}},
        {{0x21, 0x2A, 0x7F, 0xFF}, {0x21, 0x2A, 0x7F, 0xFF}},
        {{0x41, 0x05, 0x42}, {0x41, 0x10, 0x25, 0x42}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeBody(c.body), c.wire);
}

TEST(EscapeRule, EscapedMessageLeavesTheLetterAlone) {
    EXPECT_EQ(escapedMessage('A', Bytes{0x05, 0x41}), (Bytes{0x02, 0x41, 0x10, 0x25, 0x41, 0x03}));
}

// The reader undoes exactly what the writer does: every byte value survives the round trip, and
// no STX, ETX or DLE is left unescaped on the wire.
TEST(EscapeRule, ReplyFrameRoundTripsEveryByteValue) {
    Bytes payload{'K'};
    for (int b = 0; b < 256; ++b) payload.push_back(static_cast<std::uint8_t>(b));
    const Bytes wire = replyFrame(payload, true);
    // The loop skips the first and last wire bytes, which are the frame's own STX and ETX.
    for (std::size_t i = 1; i + 1 < wire.size(); ++i) {
        ASSERT_NE(wire[i], STX);
        ASSERT_NE(wire[i], ETX);
        // The byte after a DLE is the escaped value, so it is stepped over rather than checked as
        // a raw byte.
        if (wire[i] == DLE) ++i;
    }

    EscapedFrameScanner scanner;
    FrameBuffer frame;
    // scan returns how many wire bytes it consumed; a whole frame means all of them.
    ASSERT_EQ(scanner.scan(wire.data(), static_cast<int>(wire.size()), frame),
              static_cast<int>(wire.size()));
    Bytes expected = payload;
    // The delivered frame drops the STX but keeps the CRC appended by the writer and the closing
    // ETX.
    appendCrc(expected);
    expected.push_back(ETX);
    EXPECT_EQ(Bytes(frame.bytes.begin(), frame.bytes.begin() + frame.length), expected);
}

}  // namespace
}  // namespace varnek
