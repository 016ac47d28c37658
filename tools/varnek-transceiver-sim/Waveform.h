#pragma once

// Synthesis of the sampled waveforms: 1800 samples a second, so one period is N = 36 samples
// at 50 Hz and 30 at 60 Hz; 50 samples per channel are sent, the PC analyses the first N.
//   sample_j = round(offset + s (A1 cos(theta_j - phi1) + A3 cos(3 theta_j - phi3))),
//   theta_j = 2 pi j / N, clamped to 0..65535
// with s the counts per mA of the channel:
//                         current channel   probe channel
//   serial <= 10510000         320              19500
//   serial  > 10510000        2237             136237

#include "Harmonics.h"
#include "SensorSpec.h"

namespace varnek::sim {

constexpr int CurrentChannel = 0;
constexpr int ProbeChannel = 1;

// 30 at 60 Hz, 36 otherwise.
int samplesPerPeriod(int frequency);
bool isHighSerial(const QString& serial);
double countsPerMilliAmp(int channel, bool highSerial);

// The nominal components of a channel (what an exact analysis of the unrounded waveform gives).
Harmonics nominalHarmonics(const ChannelSpec& channel);

// When `current` asks for a resistive third harmonic, works out the current channel's third
// harmonic that yields it against this probe: c3 = ±(p3 f A1/P1 e^(i phi_p3) + R e^(i rho)),
// the minus sign when the PC will turn the current channel by -180°. Without the request, or
// with a probe that has no fundamental, `current` comes back unchanged.
ChannelSpec resolveCurrentThird(const ChannelSpec& current, const ChannelSpec& probe, int mode);

// `clipped` counts samples that had to be clamped into 0..65535.
Samples synthesise(const ChannelSpec& channel, int frequency, double countsPerMilliAmp, int* clipped = nullptr);

}  // namespace varnek::sim
