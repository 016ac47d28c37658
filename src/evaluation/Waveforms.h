#pragma once

#include "evaluation/HarmonicAnalysis.h"

#include <QByteArray>

#include <array>
#include <optional>

namespace varnek {

// The two raw waveforms of a resistive reading, as kept in the Measurements blob:
//   bytes   0..199  current channel, 50 IEEE 754 32-bit floats, least significant byte first
//   bytes 200..399  probe channel, 50 floats in the same form
// The values are converter counts, not milliampere.
struct Waveforms {
    std::array<float, kSamplesPerChannel> current{};
    std::array<float, kSamplesPerChannel> probe{};
};

inline constexpr int kMeasurementsBlobSize = 2 * kSamplesPerChannel * 4;

// Reads the first 400 bytes of a blob. A shorter blob (damaged or foreign data) gives nothing
// rather than a waveform padded with invented samples; bytes after the 400th are ignored.
std::optional<Waveforms> decodeMeasurements(const QByteArray& blob);

// The 400-byte blob of two waveforms; the float bit patterns are copied unchanged.
QByteArray encodeMeasurements(const Waveforms& waveforms);

}  // namespace varnek
