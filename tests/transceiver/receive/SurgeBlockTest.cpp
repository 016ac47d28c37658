/*
 * Unit tests of surge-block decoding. They cover packed-decimal bytes, the ampere of each class,
 * one whole record with its checksum, and the checksum's byte order. They also check that
 * impossible dates give no time and how an empty block is recognised.
 */
#include "ReceiveTestSupport.h"

#include "transceiver/SurgeBlock.h"

namespace varnek::test {
namespace {

// The cases fit the tens digit stored as the high nibble less 2 and the units as the low nibble:
// 0x79 gives 7-2=5 tens and 9, so 59; 0xB9 gives 11-2=9 tens, so 99.
TEST(SurgeBlock, PackedDecimalBytes) {
    const struct {
        std::uint8_t wire;
        int value;
    } cases[] = {{0x20, 0}, {0x25, 5}, {0x29, 9}, {0x30, 10}, {0x40, 20}, {0x50, 30}, {0x79, 59}, {0xB9, 99}};
    for (const auto& c : cases) EXPECT_EQ(decodePackedDecimal(c.wire), c.value) << int(c.wire);
}

// Only classes 1 to 5 have an ampere value, running 10, 100, 1000, 5000, 10000; 0, 6 and 99 give
// none.
TEST(SurgeBlock, ClassesAndTheirAmpereValues) {
    const struct {
        int ampereClass;
        std::optional<int> ampere;
    } cases[] = {{0, std::nullopt}, {1, 10}, {2, 100}, {3, 1000}, {4, 5000}, {5, 10000}, {6, std::nullopt},
                 {99, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ampereOfClass(c.ampereClass), c.ampere) << c.ampereClass;
}

// Fourteen data bytes come first, then their CRC high byte first. The time bytes read 20, 5, 11,
// 12, 14, 30, 0, giving 2005-11-12 14:30:00. 0x23 gives class 3, and the last two bytes 12 and 34
// give sequence number 1234.
TEST(SurgeBlock, DecodesTheWireExample) {
    Bytes r{0x40, 0x25, 0x31, 0x32, 0x34, 0x50, 0x20, 0x23, 0x20, 0x20, 0x20, 0x20, 0x32, 0x54};
    const std::uint16_t crc = ComputeCrc(CrcInitial, r.data(), 14);
    r.push_back(static_cast<std::uint8_t>(crc >> 8));
    r.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    const SurgeRecordBytes record(r.data(), kSurgeRecordSize);

    EXPECT_TRUE(surgeRecordIntact(record));
    const DecodedSurge s = decodeSurgeRecord(record);
    ASSERT_TRUE(s.time.has_value());
    EXPECT_EQ(*s.time, QDateTime(QDate(2005, 11, 12), QTime(14, 30, 0)));
    EXPECT_EQ(s.ampereClass, 3);
    EXPECT_EQ(s.seqNr, 1234);
}

// Swapping bytes 14 and 15 must break the check, so the high byte of the CRC has to sit at index
// 14.
TEST(SurgeBlock, RecordChecksumIsHighByteFirst) {
    Bytes r = surgeRecord({});
    EXPECT_TRUE(surgeRecordIntact(SurgeRecordBytes(r.data(), kSurgeRecordSize)));
    std::swap(r[14], r[15]);
    EXPECT_FALSE(surgeRecordIntact(SurgeRecordBytes(r.data(), kSurgeRecordSize)));
}

// Each array holds century, year, month, day, hour, minute and second. The leap-year case
// 2024-02-29 23:59:59 must still decode.
TEST(SurgeBlock, ImpossibleDatesDecodeToNoTime) {
    const std::array<int, 7> impossible[] = {
        {20, 24, 13, 1, 0, 0, 0},   // month 13
        {20, 23, 2, 29, 0, 0, 0},   // 29 February of a common year
        {20, 24, 4, 31, 0, 0, 0},   // 31 April
        {20, 24, 4, 1, 24, 0, 0},   // hour 24
        {20, 24, 4, 1, 12, 60, 0},  // minute 60
        {0, 0, 0, 0, 0, 0, 0},      // the filler of a part-full block
    };
    for (const auto& t : impossible) {
        SurgeSpec given;
        given.time = t;
        const Bytes r = surgeRecord(given);
        EXPECT_FALSE(decodeSurgeRecord(SurgeRecordBytes(r.data(), kSurgeRecordSize)).time.has_value())
            << t[2] << "-" << t[3] << " " << t[4] << ":" << t[5];
    }
    SurgeSpec leap;
    leap.time = {20, 24, 2, 29, 23, 59, 59};
    const Bytes r = surgeRecord(leap);
    EXPECT_TRUE(decodeSurgeRecord(SurgeRecordBytes(r.data(), kSurgeRecordSize)).time.has_value());
}

// Only the first two bytes decide emptiness. A span of a single zero byte also counts as empty.
TEST(SurgeBlock, EmptyBlockIsTwoLeadingZeros) {
    const Bytes zeros(kSurgeBlockSize, 0);
    EXPECT_TRUE(isEmptySurgeBlock(zeros));
    Bytes one = zeros;
    one[1] = 0x20;
    EXPECT_FALSE(isEmptySurgeBlock(one));
    EXPECT_TRUE(isEmptySurgeBlock(std::span<const std::uint8_t>(zeros.data(), 1)));
}

}  // namespace
}  // namespace varnek::test
