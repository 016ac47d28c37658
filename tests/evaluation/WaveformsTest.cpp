/*
 * Checks the measurement blob codec: encodeMeasurements writes the current channel and then the
 * probe channel as little-endian 32-bit floats into 400 bytes, and decodeMeasurements reads them
 * back bit for bit. It refuses a blob shorter than 400 bytes and ignores anything after the first
 * 400.
 */
#include "ReadingFixture.h"
#include "evaluation/Waveforms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace varnek {
namespace {

TEST(Waveforms, BlobLayoutIsCurrentThenProbeLittleEndian)
{
    Waveforms w;
    w.current = test::kFixtureCurrent;
    w.probe = test::kFixtureProbe;
    w.current[0] = 1.0F;   // 0x3F800000
    w.probe[49] = -2.5F;   // 0xC0200000

    const QByteArray blob = encodeMeasurements(w);

    ASSERT_EQ(blob.size(), 400);
    // Lowest byte first: 0x3F800000 is stored as 00 00 80 3F.
    EXPECT_EQ(blob.left(4), QByteArray::fromHex("0000803f"));
    // probe[49] is the last float of the blob: 200 + 49 × 4 = 396.
    EXPECT_EQ(blob.mid(396, 4), QByteArray::fromHex("000020c0"));
    // 32285.0 is 0x46FC3A00 and 41515.0 is 0x47222B00.
    EXPECT_EQ(blob.mid(4, 4), QByteArray::fromHex("003afc46"));
    // Offset 200 is where the probe channel starts, right after the current channel.
    EXPECT_EQ(blob.mid(200, 4), QByteArray::fromHex("002b2247"));
}

TEST(Waveforms, RoundTripKeepsEveryBit)
{
    Waveforms w;
    w.current = test::kFixtureCurrent;
    w.probe = test::kFixtureProbe;
    w.current[7] = std::numeric_limits<float>::denorm_min();
    w.probe[3] = -0.0F;
    w.probe[4] = std::bit_cast<float>(std::uint32_t{0x7FC12345});  // a NaN with a payload

    const std::optional<Waveforms> back = decodeMeasurements(encodeMeasurements(w));

    ASSERT_TRUE(back.has_value());
    for (int j = 0; j < kSamplesPerChannel; ++j) {
        // Bits are compared rather than floats, because as floats a NaN never equals itself and
        // -0.0 equals 0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->current[j]), std::bit_cast<std::uint32_t>(w.current[j])) << j;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->probe[j]), std::bit_cast<std::uint32_t>(w.probe[j])) << j;
    }
}

TEST(Waveforms, ShortBlobIsRejectedAndLongerBlobReadsFirst400Bytes)
{
    Waveforms w;
    w.current = test::kFixtureCurrent;
    w.probe = test::kFixtureProbe;
    const QByteArray blob = encodeMeasurements(w);

    EXPECT_FALSE(decodeMeasurements(QByteArray()).has_value());
    EXPECT_FALSE(decodeMeasurements(blob.left(399)).has_value());

    // The sixteen trailing bytes are ignored.
    const std::optional<Waveforms> longer = decodeMeasurements(blob + QByteArray(16, '\x7f'));
    ASSERT_TRUE(longer.has_value());
    EXPECT_EQ(longer->current, w.current);
    EXPECT_EQ(longer->probe, w.probe);
}

}  // namespace
}  // namespace varnek
