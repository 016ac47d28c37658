#pragma once

// Record data of a resistive (reply letter K) and a total leakage (reply letter F) reading, as
// it follows the reply letter in the frame payload. Numbers are little-endian.
//
//   D[0..8]      serial number, ASCII digits, 0-terminated within the nine bytes
//   D[9]         status: 0 valid reading; 1 instable, 2 temperature low, 3 temperature high,
//                4 current low, 5 current high, 6 field low, 7 field high, 8 none
//   D[10]        not used, 0
//   D[11..12]    operating voltage, kV rms, unsigned
//   D[13]        ambient temperature, °C, signed
//   D[14..113]   K: current channel; F: total leakage current; 50 unsigned 16-bit counts
//   D[114..213]  K: probe channel, 50 unsigned 16-bit counts; F: not used, 0
//   D[214]       not used, 0
//   D[215..221]  time stamp, binary: century, year in century, month, day, hour, minute, second
//
// The frame payload is the letter, these 222 bytes and the frame CRC (low byte first). The PC
// does not check the CRC of K and F frames; the simulator sends it all the same, as it does
// for every reply frame.

#include "transceiver/Frames.h"

#include <QString>

#include <array>
#include <cstdint>

namespace varnek::sim {

constexpr int SamplesPerChannel = 50;
constexpr int MeasurementRecordSize = 222;

using Samples = std::array<std::uint16_t, SamplesPerChannel>;

struct MeasurementFields {
    QString serial;
    int status = 0;
    int voltage = 0;
    int temperature = 0;
    std::array<int, 7> timestamp{};
    Samples first{};   // current channel (K) or total current (F)
    Samples second{};  // probe channel (K); zero for F
};

Bytes encodeMeasurementRecord(const MeasurementFields& fields);

}  // namespace varnek::sim
