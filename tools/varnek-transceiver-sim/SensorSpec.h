#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace varnek::sim {

// One waveform: a sine at the system frequency and one at three times it, on a converter
// offset. Amplitudes are in milliampere peak; phases in degrees, as the PC's harmonic analysis
// reports them (cosine phase seen from the first sample):
//   sample j = offset + scale * (fundamental * cos(theta_j - fundamentalPhase)
//                                + third * cos(3 theta_j - thirdPhase)),  theta_j = 2 pi j / N
struct ChannelSpec {
    double offset = 32768.0;
    double fundamental = 0.0;
    double fundamentalPhase = 0.0;
    double third = 0.0;
    double thirdPhase = 0.0;
    // When set, the current channel's third harmonic is derived so that the PC finds exactly
    // this resistive third-harmonic current (mA peak) at this phase; `third`/`thirdPhase` are
    // then ignored.
    std::optional<double> resistiveThird;
    double resistiveThirdPhase = 0.0;
};

// One surge as the sensor recorded it. `time` holds century, year (0..99), month, day, hour,
// minute, second as plain numbers; invalid dates are allowed on purpose.
struct SurgeSpec {
    std::array<int, 7> time{};
    int ampereClass = 1;
    int seq = 0;
    bool damaged = false;  // goes out with a wrong record checksum
};

// Everything the simulator sends for one sensor.
struct SensorSpec {
    QString serial;  // up to 8 ASCII digits
    int frequency = 50;
    int mode = 3;  // only used for the expected values: the PC takes MODE from its database
    int resistiveStatus = 0;
    int totalStatus = 0;
    int voltage = 132;     // kV rms
    int temperature = 20;  // °C
    std::array<int, 7> timestamp{};  // century, year, month, day, hour, minute, second
    ChannelSpec current;
    ChannelSpec probe;
    std::optional<ChannelSpec> total;  // the total leakage waveform; default: the current channel
    std::vector<SurgeSpec> surges;     // in the order they are sent (the sensor sends newest first)
};

}  // namespace varnek::sim
