/*
 * Converts the two waveforms to and from the 400-byte Measurements blob. Each float is packed as
 * its four bit-pattern bytes, least significant first, so the layout is the same on any host byte
 * order.
 */
#include "evaluation/Waveforms.h"

#include <bit>
#include <cstdint>

namespace varnek {

namespace {

float readFloat(const QByteArray& blob, qsizetype offset)
{
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<std::uint8_t>(blob[offset + i]);
    return std::bit_cast<float>(bits);
}

void writeFloat(QByteArray& blob, qsizetype offset, float value)
{
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        // The lowest byte is written first, which mirrors readFloat.
        blob[offset + i] = static_cast<char>(bits & 0xFFU);
        bits >>= 8;
    }
}

}  // namespace

std::optional<Waveforms> decodeMeasurements(const QByteArray& blob)
{
    if (blob.size() < kMeasurementsBlobSize)
        return std::nullopt;
    Waveforms waveforms;
    for (int j = 0; j < kSamplesPerChannel; ++j) {
        waveforms.current[j] = readFloat(blob, 4 * j);
        waveforms.probe[j] = readFloat(blob, 4 * (kSamplesPerChannel + j));
    }
    return waveforms;
}

QByteArray encodeMeasurements(const Waveforms& waveforms)
{
    QByteArray blob(kMeasurementsBlobSize, '\0');
    for (int j = 0; j < kSamplesPerChannel; ++j) {
        writeFloat(blob, 4 * j, waveforms.current[j]);
        writeFloat(blob, 4 * (kSamplesPerChannel + j), waveforms.probe[j]);
    }
    return blob;
}

}  // namespace varnek
