#pragma once

// Record data of a leakage reading: the bytes that follow the reply letter 'K' (resistive
// reading) or 'F' (total leakage reading). Multi-byte numbers are least significant byte first.
//
//   offset  size  content
//     0       9   sensor serial number, ASCII decimal digits ended by a 0 byte within the nine
//     9       1   status: 0 = valid reading; 1..8 = a sensor condition, not evaluated
//    10       1   not used
//    11       2   operating voltage, kV rms, unsigned
//    13       1   ambient temperature, °C, signed
//    14     100   current channel: 50 samples, unsigned 16-bit converter counts
//   114     100   probe channel: 50 samples in the same form ('K' only; not used in 'F')
//   214       1   not used
//   215       7   time stamp, one binary byte each: century, year in century, month, day,
//                 hour, minute, second
//
// 222 bytes in all; the frame may carry more, which are ignored.

#include "evaluation/HarmonicAnalysis.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace varnek {

inline constexpr int kReadingRecordSize = 222;

// The seven time stamp bytes as the sensor sent them, before any check.
struct ReadingTimestamp {
    int century = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The local date and time, or nothing when the bytes name no real date or time of day
    // (month 13, 31 April, hour 24, a year after 9999, ...).
    std::optional<QDateTime> toDateTime() const;
};

struct ReadingRecord {
    using Samples = std::array<std::uint16_t, kSamplesPerChannel>;

    QString serialText;  // up to the first 0 byte
    int status = 0;
    int voltage = 0;      // kV rms
    int temperature = 0;  // °C
    Samples current{};
    Samples probe{};
    ReadingTimestamp timestamp;
};

// Nothing when the record data are shorter than kReadingRecordSize: a cut-off frame is not
// a reading.
std::optional<ReadingRecord> decodeReadingRecord(QByteArrayView data);

// The serial number of a serial text made of decimal digits only (at most 18), else nothing.
std::optional<std::int64_t> parseSerialNumber(const QString& serialText);

}  // namespace varnek
