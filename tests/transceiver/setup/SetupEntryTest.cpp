/*
 * Tests of setup entries. An arrester and its last surge are formatted into fixed-length text, and
 * the test finds why an arrester cannot be written. That text is packed into a binary body with a
 * low-byte-first CRC, and the body is escaped inside an A frame. The serial is read back out of
 * the text.
 */
#include "transceiver/Crc.h"
#include "transceiver/Frames.h"
#include "transceiver/SetupEntry.h"

#include <gtest/gtest.h>

using namespace varnek;
using namespace varnek::setup;

namespace {

// The defaults give an arrester that fits, so each case can change one field.
SetupArrester arrester(double sysVoltage = 132, int frequency = 50, int mode = 3, double rated = 120) {
    SetupArrester a;
    a.id = 12345678;
    a.phase = QStringLiteral("R");
    a.staPosPha = QStringLiteral("AB__T1__R__");
    a.sysVoltage = sysVoltage;
    a.frequency = frequency;
    a.mode = mode;
    a.ratVoltage = rated;
    return a;
}

// The time is parsed as ISO 8601.
std::optional<SetupLastSurge> surge(const char* when, int seqNr) {
    return SetupLastSurge{QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate), seqNr};
}

struct TextCase {
    const char* name;
    SetupArrester arrester;
    std::optional<SetupLastSurge> last;
    const char* text;
};

class EntryText : public testing::TestWithParam<TextCase> {};

// Each case must first fit, with an empty misfit reason, before its text is compared and its
// length checked.
TEST_P(EntryText, HasItsColumns) {
    const TextCase& c = GetParam();
    ASSERT_TRUE(setupEntryMisfit(c.arrester, c.last).isEmpty());
    const QString text = setupEntryText(c.arrester, c.last);
    EXPECT_EQ(text.toStdString(), c.text);
    EXPECT_EQ(text.size(), kEntryTextLength);
}

// From the example, the layout is identification, serial, 3-digit voltage, frequency,
// yy-MM-dd,hh:mm:ss, 4-digit sequence, mode and 4-digit rated voltage. Voltages are zero-padded
// and capped at 999. Reals are truncated, so 132.9 becomes 132 and 120.9 becomes 0120. A missing
// surge is written as zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryText,
    testing::Values(
        TextCase{"Example", arrester(), surge("2005-11-12T14:30:00", 42),
                 "AB__T1__R__:12345678:132:50:05-11-12,14:30:00:0042:3:0120"},
        TextCase{"NoLastSurge", arrester(), std::nullopt,
                 "AB__T1__R__:12345678:132:50:00-00-00,00:00:00:0000:3:0120"},
        // A row whose sequence number is 0 never had a surge: its date is not sent.
        TextCase{"SequenceZeroHidesDate", arrester(), surge("2024-01-02T03:04:05", 0),
                 "AB__T1__R__:12345678:132:50:00-00-00,00:00:00:0000:3:0120"},
        TextCase{"VoltageOneDigit", arrester(7), std::nullopt,
                 "AB__T1__R__:12345678:007:50:00-00-00,00:00:00:0000:3:0120"},
        TextCase{"VoltageTwoDigits", arrester(45), std::nullopt,
                 "AB__T1__R__:12345678:045:50:00-00-00,00:00:00:0000:3:0120"},
        TextCase{"VoltageAbove999", arrester(1200), std::nullopt,
                 "AB__T1__R__:12345678:999:50:00-00-00,00:00:00:0000:3:0120"},
        TextCase{"VoltageZero", arrester(0), std::nullopt,
                 "AB__T1__R__:12345678:000:50:00-00-00,00:00:00:0000:3:0120"},
        TextCase{"RealsTruncated", arrester(132.9, 60, 1, 120.9), surge("1999-05-06T07:08:09", 9999),
                 "AB__T1__R__:12345678:132:60:99-05-06,07:08:09:9999:1:0120"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct MisfitCase {
    const char* name;
    SetupArrester arrester;
    std::optional<SetupLastSurge> last;
    const char* reason;
};

class EntryMisfit : public testing::TestWithParam<MisfitCase> {};

// The reason text is empty when the arrester fits.
TEST_P(EntryMisfit, IsRefusedWithItsReason) {
    const MisfitCase& c = GetParam();
    EXPECT_EQ(setupEntryMisfit(c.arrester, c.last).toStdString(), c.reason);
}

SetupArrester withId(std::int64_t id) {
    SetupArrester a = arrester();
    a.id = id;
    return a;
}

SetupArrester withStaPosPha(const char* s) {
    SetupArrester a = arrester();
    a.staPosPha = QString::fromLatin1(s);
    return a;
}

// The boundary cases show that 10000000, the smallest 8-digit serial, and sequence 9999 both fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryMisfit,
    testing::Values(
        MisfitCase{"NegativeVoltage", arrester(-1), std::nullopt, "the system voltage is below 0"},
        MisfitCase{"SevenDigitSerial", withId(1234567), std::nullopt, "the serial number is not 8 digits"},
        MisfitCase{"NineDigitSerial", withId(123456789), std::nullopt, "the serial number is not 8 digits"},
        MisfitCase{"SequenceAbove9999", arrester(), surge("2020-01-01T00:00:00", 10000),
                   "the sequence number of its last surge is not between 0 and 9999"},
        MisfitCase{"RatedAbove9999", arrester(132, 50, 3, 10000), std::nullopt,
                   "the rated voltage is not between 0 and 9999"},
        MisfitCase{"OneDigitFrequency", arrester(132, 5), std::nullopt, "the frequency is not 2 digits"},
        MisfitCase{"TwoDigitMode", arrester(132, 50, 13), std::nullopt, "the installation mode is not 1 digit"},
        MisfitCase{"ShortIdentification", withStaPosPha("AB_T1_R"), std::nullopt,
                   "the arrester identification is not 11 characters"},
        MisfitCase{"SmallestSerialFits", withId(10000000), std::nullopt, ""},
        MisfitCase{"LargestSequenceFits", arrester(), surge("2020-01-01T00:00:00", 9999), ""}),
    [](const testing::TestParamInfo<MisfitCase>& info) { return std::string(info.param.name); });

// The 36 field bytes are 24 ASCII characters (11 identification, 8 serial, 3 voltage, 2
// frequency), six binary time bytes, and sequence 0,42. Then come mode 3, rated voltage 0,120 and
// a trailing 0. Unlike a surge record, the CRC follows low byte first.
TEST(EntryBody, CarriesTheFieldsOfTheExample) {
    const auto body = setupEntryBody(QStringLiteral("AB__T1__R__:12345678:132:50:05-11-12,14:30:00:0042:3:0120"));
    ASSERT_TRUE(body);
    ASSERT_EQ(body->size(), static_cast<std::size_t>(kEntryBodySize));
    const Bytes fields(body->begin(), body->begin() + 36);
    Bytes expected;
    for (char c : std::string("AB__T1__R__12345678132" "50")) expected.push_back(static_cast<std::uint8_t>(c));
    for (int v : {5, 11, 12, 14, 30, 0}) expected.push_back(static_cast<std::uint8_t>(v));
    for (int v : {0x00, 42, 3, 0x00, 120, 0}) expected.push_back(static_cast<std::uint8_t>(v));
    EXPECT_EQ(fields, expected);
    const std::uint16_t crc = ComputeCrc(CrcInitial, fields);
    EXPECT_EQ((*body)[36], crc & 0xFF);
    EXPECT_EQ((*body)[37], crc >> 8);
    // Over the body with its own checksum the CRC comes out 0, as the transceiver checks it.
    EXPECT_EQ(ComputeCrc(CrcInitial, *body), 0);
}

// Sequence 1234 becomes 0x04,0xD2 at bytes 30 and 31, and rated 420 becomes 0x01,0xA4 at 33 and
// 34.
TEST(EntryBody, SixteenBitFieldsGoHighByteFirst) {
    const auto body = setupEntryBody(QStringLiteral("AB__T1__R__:12345678:132:50:05-11-12,14:30:00:1234:1:0420"));
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)[30], 1234 >> 8);
    EXPECT_EQ((*body)[31], 1234 & 0xFF);
    EXPECT_EQ((*body)[32], 1);
    EXPECT_EQ((*body)[33], 420 >> 8);
    EXPECT_EQ((*body)[34], 420 & 0xFF);
    EXPECT_EQ((*body)[35], 0);
}

// Each byte below 0x20 becomes DLE followed by the byte plus 0x20, so year 5 and month 5 each take
// two frame bytes. STX and ETX then appear only at the frame's ends. The CRC is computed over the
// unescaped body.
TEST(EntryBody, SmallBytesAreEscapedOnTheWireButNotInTheChecksum) {
    // Month 5 and the sequence high byte 0 are below 0x20.
    const auto body = setupEntryBody(QStringLiteral("AB__T1__R__:12345678:132:50:05-05-12,14:30:00:0042:3:0120"));
    ASSERT_TRUE(body);
    const Bytes frame = escapedMessage('A', *body);
    EXPECT_EQ(frame.front(), STX);
    EXPECT_EQ(frame[1], 'A');
    EXPECT_EQ(frame.back(), ETX);
    // Fields 0..23 are printable, so body byte 24 (the year) starts at frame byte 2 + 24.
    EXPECT_EQ(frame[26], DLE);
    EXPECT_EQ(frame[27], 5 + 0x20);
    EXPECT_EQ(frame[28], DLE);
    EXPECT_EQ(frame[29], 5 + 0x20);
    for (std::size_t i = 2; i + 1 < frame.size(); ++i) {
        EXPECT_NE(frame[i], STX);
        EXPECT_NE(frame[i], ETX);
    }
    EXPECT_EQ(escapeBody(*body), Bytes(frame.begin() + 2, frame.end() - 1));
}

// Too few fields, a non-digit in the sequence, or a semicolon instead of a colon all give no body.
TEST(EntryBody, TextNotInTheLayoutGivesNone) {
    EXPECT_FALSE(setupEntryBody(QStringLiteral("AB__T1__R__:12345678:132:50")));
    EXPECT_FALSE(setupEntryBody(QStringLiteral("AB__T1__R__:12345678:132:50:05-11-12,14:30:00:00x2:3:0120")));
    EXPECT_FALSE(setupEntryBody(QStringLiteral("AB__T1__R__;12345678:132:50:05-11-12,14:30:00:0042:3:0120")));
}

// Characters 13 to 20, counting from 1, are the eight after the 11-character identification and
// its colon.
TEST(EntryText, SerialIsCharacters13To20) {
    EXPECT_EQ(setupEntrySerial(QStringLiteral("AB__T1__R__:12345678:132:50:05-11-12,14:30:00:0042:3:0120")),
              QStringLiteral("12345678"));
}

}  // namespace
