/*
 * Packs MeasurementFields into the fixed 222-byte record. The record starts zero-filled, so unused
 * bytes and the serial's terminator are already in place. Samples go out as little-endian 16-bit
 * words.
 */
#include "MeasurementRecord.h"

namespace varnek::sim {

namespace {

void putSamples(Bytes& out, std::size_t offset, const Samples& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        out[offset + 2 * i] = static_cast<std::uint8_t>(samples[i] & 0xFF);
        out[offset + 2 * i + 1] = static_cast<std::uint8_t>(samples[i] >> 8);
    }
}

}  // namespace

Bytes encodeMeasurementRecord(const MeasurementFields& f) {
    Bytes d(MeasurementRecordSize, 0);
    // Keeping at most 8 characters leaves byte 8 as the zero terminator.
    const QByteArray serial = f.serial.toLatin1().left(8);
    std::copy(serial.begin(), serial.end(), d.begin());  // the zero after it is already there
    d[9] = static_cast<std::uint8_t>(f.status);
    d[11] = static_cast<std::uint8_t>(f.voltage & 0xFF);
    d[12] = static_cast<std::uint8_t>((f.voltage >> 8) & 0xFF);
    // Cast through int8 so a negative temperature stores its two's complement, -5 becoming 0xFB.
    d[13] = static_cast<std::uint8_t>(static_cast<std::int8_t>(f.temperature));
    putSamples(d, 14, f.first);
    putSamples(d, 114, f.second);
    // Only the low byte of each time field is kept.
    for (std::size_t i = 0; i < 7; ++i) d[215 + i] = static_cast<std::uint8_t>(f.timestamp[i]);
    return d;
}

}  // namespace varnek::sim
