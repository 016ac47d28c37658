/*
 * Turns the raw bytes of a reading record into fields and checks some of them. Decoding checks
 * only the length and reads fixed offsets, with words taken low byte first. The time stamp and the
 * serial text are left raw, for toDateTime and parseSerialNumber to check later.
 */
#include "evaluation/ReadingRecord.h"

#include <QDate>
#include <QTime>

namespace varnek {

namespace {

constexpr int kSerialOffset = 0;
constexpr int kSerialSize = 9;
constexpr int kStatusOffset = 9;
constexpr int kVoltageOffset = 11;
constexpr int kTemperatureOffset = 13;
constexpr int kCurrentOffset = 14;
constexpr int kProbeOffset = 114;
constexpr int kTimestampOffset = 215;

// The cast through uint8_t makes bytes above 127 read as 128..255 instead of negative values.
int byteAt(QByteArrayView data, int offset) { return static_cast<std::uint8_t>(data[offset]); }

// Low byte first: bytes 0x34, 0x12 give 0x1234.
int wordAt(QByteArrayView data, int offset) { return byteAt(data, offset) | (byteAt(data, offset + 1) << 8); }

ReadingRecord::Samples samplesAt(QByteArrayView data, int offset) {
    ReadingRecord::Samples s{};
    for (int i = 0; i < kSamplesPerChannel; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(wordAt(data, offset + 2 * i));
    return s;
}

}  // namespace

std::optional<QDateTime> ReadingTimestamp::toDateTime() const {
    // For example, century 20 and year 24 give 2024; a month or day out of range makes the date
    // invalid.
    const QDate date(century * 100 + year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // Century bytes of 100 and more give years the tables' date text cannot hold: such a reading
    // would be stored with a date that never reads back.
    if (date.year() > 9999) return std::nullopt;
    return QDateTime(date, time);
}

std::optional<ReadingRecord> decodeReadingRecord(QByteArrayView data) {
    if (data.size() < kReadingRecordSize) return std::nullopt;
    ReadingRecord r;
    const QByteArrayView serialBytes = data.sliced(kSerialOffset, kSerialSize);
    // With no 0 byte among the nine, all nine bytes are taken.
    const qsizetype end = serialBytes.indexOf('\0');
    r.serialText = QString::fromLatin1(end < 0 ? serialBytes : serialBytes.first(end));
    r.status = byteAt(data, kStatusOffset);
    r.voltage = wordAt(data, kVoltageOffset);
    // The signed cast makes byte 0xF6 read as -10 °C.
    r.temperature = static_cast<std::int8_t>(byteAt(data, kTemperatureOffset));
    r.current = samplesAt(data, kCurrentOffset);
    r.probe = samplesAt(data, kProbeOffset);
    const auto stamp = [&](int i) { return byteAt(data, kTimestampOffset + i); };
    r.timestamp = {stamp(0), stamp(1), stamp(2), stamp(3), stamp(4), stamp(5), stamp(6)};
    return r;
}

std::optional<std::int64_t> parseSerialNumber(const QString& serialText) {
    // At most 18 digits keep value * 10 + digit below the int64 limit; nineteen nines would
    // overflow it.
    if (serialText.isEmpty() || serialText.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : serialText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace varnek
