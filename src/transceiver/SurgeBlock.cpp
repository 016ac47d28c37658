/*
 * Decodes the records of a surge block: wire bytes to packed-decimal values, the high-byte-first
 * record checksum, date, amplitude class and sequence number, and the Ampere value of each class.
 */
#include "transceiver/SurgeBlock.h"

#include "transceiver/Crc.h"

#include <QDate>
#include <QTime>

namespace varnek {

int decodePackedDecimal(std::uint8_t wireByte) {
    // The cast wraps modulo 256, so 0x39 gives 0x19, i.e. 19, and a byte below 0x20 gives a large
    // value, never a negative one.
    const int packed = static_cast<std::uint8_t>(wireByte - 0x20);
    return (packed >> 4) * 10 + (packed & 0x0F);
}

bool isEmptySurgeBlock(std::span<const std::uint8_t> blockData) {
    if (blockData.size() < 2) return true;
    return blockData[0] == 0 && blockData[1] == 0;
}

bool surgeRecordIntact(SurgeRecordBytes record) {
    const std::uint16_t stored = static_cast<std::uint16_t>((record[14] << 8) | record[15]);
    return stored == ComputeCrc(CrcInitial, record.data(), 14);
}

DecodedSurge decodeSurgeRecord(SurgeRecordBytes record) {
    const auto v = [&](int i) { return decodePackedDecimal(record[static_cast<std::size_t>(i)]); };
    DecodedSurge surge;
    const QDate date(v(0) * 100 + v(1), v(2), v(3));
    const QTime time(v(4), v(5), v(6));
    // An impossible date or time, such as month 13, leaves time empty.
    if (date.isValid() && time.isValid()) surge.time = QDateTime(date, time);
    surge.ampereClass = v(7);
    // Wire bytes 0x21 and 0x62 give 1 * 100 + 42 = 142.
    surge.seqNr = v(12) * 100 + v(13);
    return surge;
}

std::optional<int> ampereOfClass(int ampereClass) {
    switch (ampereClass) {
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    case 4: return 5000;
    case 5: return 10000;
    default: return std::nullopt;
    }
}

}  // namespace varnek
