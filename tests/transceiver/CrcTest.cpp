#include "transceiver/Crc.h"
#include "transceiver/Frames.h"

#include <gtest/gtest.h>

#include <string>

namespace varnek {
namespace {

Bytes ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct CrcCase {
    std::uint16_t initial;
    Bytes data;
    std::uint16_t expected;
};

TEST(ComputeCrc, KnownValues) {
    const CrcCase cases[] = {
        {0x0000, ascii("123456789"), 0xBB3D},  // the CRC-16/ARC check value
        {CrcInitial, ascii("123456789"), 0x2E3C},
        {CrcInitial, {}, 0xCC01},
        {0x1234, {}, 0x1234},
        {CrcInitial, {'G'}, 0xF24D},
        {CrcInitial, {'G', 0x4D, 0xF2}, 0x0000},  // a reply frame's payload with its own CRC
    };
    for (const CrcCase& c : cases) {
        EXPECT_EQ(ComputeCrc(c.initial, c.data), c.expected)
            << "initial " << c.initial << ", " << c.data.size() << " bytes";
    }
}

TEST(ComputeCrc, NonPositiveCountReturnsInitial) {
    const std::uint8_t byte = 0x41;
    EXPECT_EQ(ComputeCrc(CrcInitial, &byte, 0), CrcInitial);
    EXPECT_EQ(ComputeCrc(CrcInitial, &byte, -3), CrcInitial);
}

// What lets the receive session check a reply with one call: data followed by its own CRC, low
// byte first, checks to 0 - for every length and content, not only the documented example.
TEST(ComputeCrc, DataFollowedByItsCrcChecksToZero) {
    Bytes data;
    for (int i = 0; i < 300; ++i) {
        data.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        Bytes framed = data;
        appendCrc(framed);
        ASSERT_EQ(ComputeCrc(CrcInitial, framed), 0) << "length " << data.size();
        framed[framed.size() / 2] ^= 0x01;
        ASSERT_NE(ComputeCrc(CrcInitial, framed), 0) << "a flipped bit goes unnoticed";
    }
}

TEST(CheckedCommand, FixedBytes) {
    EXPECT_EQ(checkedCommand('G'), (Bytes{0x02, 0x47, 0x4D, 0xF2, 0x03}));
    EXPECT_EQ(checkedCommand('N'), (Bytes{0x02, 0x4E, 0x8D, 0xF4, 0x03}));
    EXPECT_EQ(checkedCommand('+'), (Bytes{0x02, 0x2B, 0x4D, 0xDF, 0x03}));
}

TEST(ShortCommand, LetterBetweenMarkers) {
    EXPECT_EQ(shortCommand('R'), (Bytes{0x02, 0x52, 0x03}));
    EXPECT_EQ(shortCommand('?'), (Bytes{0x02, 0x3F, 0x03}));
}

}  // namespace
}  // namespace varnek
