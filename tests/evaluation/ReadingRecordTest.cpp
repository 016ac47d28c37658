// Decoding of the record data of 'K' and 'F' replies: field offsets, signedness, byte order,
// time stamp checks and serial texts.
#include "evaluation/ReadingRecord.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace varnek {
namespace {

// Laid out by hand from the record layout, independent of the tests' record builder.
QByteArray handLaidRecord() {
    // The layout is: serial in bytes 0..8, status at 9, an unused byte at 10, voltage at 11..12
    // with the low byte first, signed temperature at 13, 50 current samples at 14..113, 50 probe
    // samples at 114..213, one byte at 214, and a seven-byte time stamp at 215..221.
    QByteArray d(kReadingRecordSize, '\0');
    const char head[] = {'1', '0', '5', '1', '0', '0', '0', '1', 0,  // serial and its end
                         0x00,                                      // status
                         0x7E,                                      // not used
                         0x2C, 0x01,                                // 300 kV
                         static_cast<char>(0xF6)};                  // -10 °C
    for (int i = 0; i < 14; ++i) d[i] = head[i];
    for (int i = 0; i < 50; ++i) {
        // Samples are two bytes with the low byte first. A high byte of 0xA0 makes the value
        // exceed 0x7FFF, so reading it back as 0xA000 + i shows that samples are unsigned.
        d[14 + 2 * i] = static_cast<char>(i);  // current sample i = 0xA0nn
        d[15 + 2 * i] = static_cast<char>(0xA0);
        // A low byte of 0xFF must not spread into the high byte when the two are joined, so 0x01FF
        // + 256 i comes back exactly.
        d[114 + 2 * i] = static_cast<char>(0xFF);  // probe sample i = 0x01ff + 256 i
        d[115 + 2 * i] = static_cast<char>(1 + i);
    }
    d[214] = 0x55;
    const char stamp[] = {20, 5, 11, 12, 14, 30, 59};
    // The stamp bytes are century, year within the century, month, day, hour, minute and second.
    for (int i = 0; i < 7; ++i) d[215 + i] = stamp[i];
    return d;
}

TEST(ReadingRecord, ReadsEveryFieldAtItsOffset) {
    const auto r = decodeReadingRecord(handLaidRecord());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->serialText, QStringLiteral("10510001"));
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->voltage, 300);
    EXPECT_EQ(r->temperature, -10);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(r->current[static_cast<std::size_t>(i)], 0xA000 + i);
        EXPECT_EQ(r->probe[static_cast<std::size_t>(i)], 0x01FF + 256 * i);
    }
    EXPECT_EQ(r->timestamp.toDateTime(), QDateTime(QDate(2005, 11, 12), QTime(14, 30, 59)));
}

TEST(ReadingRecord, TemperatureIsSignedAndStatusAnyByte) {
    QByteArray d = handLaidRecord();
    // The temperature byte is read as two's complement: 0xFB gives -5 and 0x80 gives -128, while
    // 0x7F stays 127.
    const std::pair<char, int> temps[] = {{static_cast<char>(0xFB), -5}, {0x7F, 127}, {static_cast<char>(0x80), -128}, {25, 25}};
    for (const auto& [byte, t] : temps) {
        d[13] = byte;
        EXPECT_EQ(decodeReadingRecord(d)->temperature, t);
    }
    // The status byte is passed through without any range check.
    d[9] = 5;
    EXPECT_EQ(decodeReadingRecord(d)->status, 5);
}

TEST(ReadingRecord, SerialTextEndsAtTheFirstZeroOrAfterNineBytes) {
    QByteArray d = handLaidRecord();
    // A zero in byte 5 ends the serial after five characters.
    d[5] = 0;
    EXPECT_EQ(decodeReadingRecord(d)->serialText, QStringLiteral("10510"));
    // With no zero in the nine serial bytes, all nine are taken, including byte 8, which held the
    // terminator before.
    for (int i = 0; i < 9; ++i) d[i] = '7';
    EXPECT_EQ(decodeReadingRecord(d)->serialText, QStringLiteral("777777777"));
}

TEST(ReadingRecord, ACutOffRecordIsNoReading) {
    // One byte short gives no reading, while extra bytes after the record are ignored.
    EXPECT_FALSE(decodeReadingRecord(handLaidRecord().left(kReadingRecordSize - 1)).has_value());
    EXPECT_TRUE(decodeReadingRecord(handLaidRecord() + QByteArray(40, 'x')).has_value());
}

TEST(ReadingTimestamp, RefusesDatesAndTimesThatDoNotExist) {
    struct Case {
        ReadingTimestamp stamp;
        bool valid;
    };
    // The year is built from the century and year bytes together, so leap-year rules follow the
    // full year. A year of zero is refused.
    const Case cases[] = {
        {{20, 24, 2, 29, 23, 59, 59}, true},   // leap day
        {{20, 23, 2, 29, 12, 0, 0}, false},    // not a leap year
        {{20, 24, 13, 1, 12, 0, 0}, false},    // month 13
        {{20, 24, 0, 1, 12, 0, 0}, false},     // month 0
        {{20, 24, 4, 31, 12, 0, 0}, false},    // 31 April
        {{20, 24, 4, 0, 12, 0, 0}, false},     // day 0
        {{20, 24, 4, 30, 24, 0, 0}, false},    // hour 24
        {{20, 24, 4, 30, 23, 60, 0}, false},   // minute 60
        {{20, 24, 4, 30, 23, 59, 60}, false},  // second 60
        {{0, 0, 1, 1, 0, 0, 0}, false},        // year 0
        {{19, 99, 12, 31, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stamp.century << ' ' << c.stamp.year << '-' << c.stamp.month << '-'
                                        << c.stamp.day << ' ' << c.stamp.hour << ':' << c.stamp.minute << ':'
                                        << c.stamp.second);
        EXPECT_EQ(c.stamp.toDateTime().has_value(), c.valid);
    }
    // A valid stamp converts to the exact date and time, down to the second.
    EXPECT_EQ(ReadingTimestamp({20, 24, 2, 29, 23, 59, 58}).toDateTime(),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
}

TEST(SerialNumber, OnlyDecimalDigitsAreANumber) {
    EXPECT_EQ(parseSerialNumber(QStringLiteral("10510001")), 10510001);
    EXPECT_EQ(parseSerialNumber(QStringLiteral("00000042")), 42);
    // Only an all-digit string parses. Surrounding spaces, signs, letters, a hex prefix and this
    // 19-digit string are all refused.
    for (const char* bad : {"", " 1051", "1051 ", "+1051", "-1", "10a5", "0x1F", "1234567890123456789"})
        EXPECT_FALSE(parseSerialNumber(QString::fromLatin1(bad)).has_value()) << bad;
}

}  // namespace
}  // namespace varnek
