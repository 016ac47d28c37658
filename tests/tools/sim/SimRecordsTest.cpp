// The bytes the simulator puts on the wire, checked against the record layouts field by field.

#include "MeasurementRecord.h"
#include "SetupEntry.h"
#include "SurgeRecord.h"
#include "transceiver/Crc.h"

#include <gtest/gtest.h>

namespace varnek::sim {
namespace {

// CRC of the first count bytes, starting from CrcInitial, as the records are checked.
std::uint16_t crcOf(const std::uint8_t* bytes, int count) { return ComputeCrc(CrcInitial, bytes, count); }

// A surge and the 14 data bytes its record must begin with; the last two bytes are checked against
// the computed CRC instead of being listed.
struct SurgeCase {
    SurgeSpec surge;
    Bytes firstFourteen;
};

class SurgeRecordBytes : public ::testing::TestWithParam<SurgeCase> {};

// Each record is 16 bytes: 14 data bytes, then the CRC of those 14 with its high byte first.
// surgeRecordIntact must accept the result.
TEST_P(SurgeRecordBytes, PackedDecimalPlus0x20AndCrcHighByteFirst) {
    const Bytes r = encodeSurgeRecord(GetParam().surge);
    ASSERT_EQ(r.size(), 16U);
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 14), GetParam().firstFourteen);
    const std::uint16_t crc = crcOf(r.data(), 14);
    EXPECT_EQ(r[14], crc >> 8);
    EXPECT_EQ(r[15], crc & 0xFF);
    EXPECT_TRUE(surgeRecordIntact(r));
}

// The seven time values run century, year, month, day, hour, minute and second, followed by class,
// sequence number and the damaged flag.
INSTANTIATE_TEST_SUITE_P(
    Layout, SurgeRecordBytes,
    ::testing::Values(
        // 12 November 2005 14:30:00, class 3, sequence number 1234
        SurgeCase{{{20, 5, 11, 12, 14, 30, 0}, 3, 1234, false},
                  {0x40, 0x25, 0x31, 0x32, 0x34, 0x50, 0x20, 0x23, 0x20, 0x20, 0x20, 0x20, 0x32, 0x54}},
        // the largest packed value, 99, is 0xB9
        SurgeCase{{{20, 99, 12, 31, 23, 59, 59}, 5, 9999, false},
                  {0x40, 0xB9, 0x32, 0x51, 0x43, 0x79, 0x79, 0x25, 0x20, 0x20, 0x20, 0x20, 0xB9, 0xB9}},
        SurgeCase{{{20, 24, 1, 2, 3, 4, 5}, 1, 7, false},
                  {0x40, 0x44, 0x21, 0x22, 0x23, 0x24, 0x25, 0x21, 0x20, 0x20, 0x20, 0x20, 0x20, 0x27}}));

// A damaged record differs only in its checksum; its 14 data bytes equal those of the intact
// record.
TEST(SurgeRecord, DamagedRecordFailsItsChecksumButKeepsItsData) {
    SurgeSpec s{{20, 5, 11, 12, 14, 30, 0}, 3, 1234, true};
    const Bytes damaged = encodeSurgeRecord(s);
    s.damaged = false;
    const Bytes intact = encodeSurgeRecord(s);
    EXPECT_FALSE(surgeRecordIntact(damaged));
    EXPECT_EQ(Bytes(damaged.begin(), damaged.begin() + 14), Bytes(intact.begin(), intact.begin() + 14));
}

// Records are packed eight to a 128-byte block. Block 0 holds records 0 to 7, and block 1 holds
// record 8 followed by seven fillers. A block past the data, such as block 2, is all zeros, as is
// any block of an empty list.
TEST(SurgeBlock, EightRecordsThenFillersThenAnEmptyBlock) {
    std::vector<Bytes> records;
    // Days 1 to 9 with sequence numbers falling from 100 to 92 make every record distinct, so a
    // misplaced one is noticed.
    for (int i = 0; i < 9; ++i) records.push_back(encodeSurgeRecord({{20, 24, 1, 1 + i, 0, 0, 0}, 1, 100 - i, false}));

    const Bytes first = surgeBlock(records, 0);
    ASSERT_EQ(first.size(), 128U);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Bytes(first.begin() + 16 * i, first.begin() + 16 * (i + 1)), records[static_cast<std::size_t>(i)]);

    const Bytes second = surgeBlock(records, 1);
    ASSERT_EQ(second.size(), 128U);
    EXPECT_EQ(Bytes(second.begin(), second.begin() + 16), records[8]);
    for (int i = 1; i < 8; ++i) {
        const std::uint8_t* r = second.data() + 16 * i;
        // a filler: packed zeros (an impossible date, skipped by the PC) with an intact checksum
        EXPECT_EQ(Bytes(r, r + 14), Bytes(14, 0x20));
        EXPECT_TRUE(surgeRecordIntact(std::span(r, 16)));
    }

    const Bytes third = surgeBlock(records, 2);
    EXPECT_EQ(third, Bytes(128, 0));
    EXPECT_EQ(surgeBlock({}, 0), Bytes(128, 0));
}

// The 222 bytes are laid out as follows: the serial in 8 bytes with a terminator at 8, status at
// 9, and voltage little-endian at 11 and 12 (0x0184 gives 0x84, then 0x01). The temperature is one
// signed byte at 13, the first 50 samples fill 14 to 113, the second 50 fill 114 to 213, byte 214
// is zero, and the 7 timestamp bytes fill 215 to 221.
TEST(MeasurementRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    MeasurementFields f;
    f.serial = QStringLiteral("10500123");
    f.status = 5;
    f.voltage = 0x0184;
    f.temperature = -10;
    f.timestamp = {20, 24, 5, 6, 10, 30, 7};
    for (std::size_t i = 0; i < 50; ++i) {
        f.first[i] = static_cast<std::uint16_t>(0x1200 + i);
        f.second[i] = static_cast<std::uint16_t>(0xAB00 + i);
    }
    const Bytes d = encodeMeasurementRecord(f);
    ASSERT_EQ(d.size(), 222U);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 8), "10500123");
    EXPECT_EQ(d[8], 0);
    EXPECT_EQ(d[9], 5);
    EXPECT_EQ(d[10], 0);
    EXPECT_EQ(d[11], 0x84);
    EXPECT_EQ(d[12], 0x01);
    EXPECT_EQ(d[13], 0xF6);  // -10 °C
    EXPECT_EQ(d[14], 0x00);
    EXPECT_EQ(d[15], 0x12);
    // The low byte of first[49], which is 0x1200 + 49.
    EXPECT_EQ(d[14 + 2 * 49], 49);
    EXPECT_EQ(d[114], 0x00);
    EXPECT_EQ(d[115], 0xAB);
    // The high byte of second[49], the last sample of the second array.
    EXPECT_EQ(d[213], 0xAB);
    EXPECT_EQ(d[214], 0);
    EXPECT_EQ(Bytes(d.begin() + 215, d.end()), (Bytes{20, 24, 5, 6, 10, 30, 7}));
}

// A serial shorter than eight characters is followed directly by a zero byte.
TEST(MeasurementRecord, ShortSerialIsZeroTerminatedWithinNineBytes) {
    MeasurementFields f;
    f.serial = QStringLiteral("123");
    const Bytes d = encodeMeasurementRecord(f);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 3), "123");
    EXPECT_EQ(d[3], 0);
}

SetupEntry exampleEntry() {
    SetupEntry e;
    e.station = QStringLiteral("AB__T1__R__");
    e.serial = QStringLiteral("12345678");
    e.systemVoltage = QStringLiteral("132");
    e.frequency = QStringLiteral("50");
    e.lastSurge = {5, 11, 12, 14, 30, 0};
    e.lastSeq = 42;
    e.mode = 3;
    e.ratedVoltage = 120;
    return e;
}

// The 38-byte body starts with 24 text bytes: station 11, serial 8, system voltage 3 and frequency
// 2. Then come the six last-surge bytes, lastSeq big-endian (42 gives 0x00 0x2A), the mode, the
// rated voltage big-endian (120 gives 0x00 0x78) and a zero. Last is the CRC of the first 36 bytes
// with its low byte first, the opposite order to the surge record.
TEST(SetupEntryBody, ExampleEntryEncodesToItsThirtyEightBytes) {
    const Bytes body = encodeSetupEntry(exampleEntry());
    ASSERT_EQ(body.size(), 38U);
    EXPECT_EQ(std::string(body.begin(), body.begin() + 24), "AB__T1__R__12345678132" "50");
    EXPECT_EQ(Bytes(body.begin() + 24, body.begin() + 36), (Bytes{5, 11, 12, 14, 30, 0, 0x00, 0x2A, 3, 0x00, 0x78, 0}));
    const std::uint16_t crc = crcOf(body.data(), 36);
    EXPECT_EQ(body[36], crc & 0xFF);
    EXPECT_EQ(body[37], crc >> 8);
    // The text form joins the fields with colons; the date and time are zero-padded, and lastSeq
    // and rated voltage are written as four digits each.
    EXPECT_EQ(setupEntryText(exampleEntry()), QStringLiteral("AB__T1__R__:12345678:132:50:05-11-12,14:30:00:0042:3:0120"));
}

TEST(SetupEntryBody, DecodeReadsWhatEncodeWrote) {
    SetupEntry e = exampleEntry();
    // Values with both bytes non-zero catch a byte-order mistake in either direction.
    e.lastSeq = 0x1234;
    e.ratedVoltage = 0x0203;
    e.mode = 1;
    EXPECT_EQ(decodeSetupEntry(encodeSetupEntry(e)), e);
    EXPECT_TRUE(setupEntryWarnings(e).isEmpty());
}

// Three fields are changed here, a non-digit serial, a frequency of 55 and mode 2, and exactly
// three warnings are expected.
TEST(SetupEntryBody, FieldsOutsideTheirColumnsAreWarnedAbout) {
    SetupEntry e = exampleEntry();
    e.serial = QStringLiteral("1234567X");
    e.frequency = QStringLiteral("55");
    e.mode = 2;
    const QStringList w = setupEntryWarnings(e);
    EXPECT_EQ(w.size(), 3) << w.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace varnek::sim
