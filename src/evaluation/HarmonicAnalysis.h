#pragma once

#include "evaluation/HarmonicComponents.h"
#include "evaluation/PPeriodException.h"
#include "evaluation/PhasorDifference.h"

namespace varnek {

// Every waveform of a reading has this many samples; one period uses only the first 30 or 36.
inline constexpr int kSamplesPerChannel = 50;

inline constexpr int kCurrentChannel = 0;
inline constexpr int kProbeChannel = 1;

// The arrester's FREQUENCY byte: the characters '2' and '<'.
inline constexpr int kFrequencyCode50Hz = 50;
inline constexpr int kFrequencyCode60Hz = 60;

// Numeric contract. Readings already in the database carry a particular sequence of 32-bit float
// roundings, and new readings must come out bit for bit the same so that histories compare, so:
//  - every value passed from one step to the next is a 32-bit float;
//  - a step (one assignment of the algorithm) is evaluated in double from its float inputs and
//    rounded to float once, when its result is stored; cos, sin, atan2, sqrt and divisions
//    therefore run in double on float arguments;
//  - where the algorithm rounds a partial result on its own, so do we: the angle of each sample,
//    the running sum of the period mean, and the products and differences of phasorDifference.
// The library is compiled with -ffp-contract=off so no multiply-add is fused behind our back.

// Samples in one period for a frequency code: 36 at 50 Hz, 30 at 60 Hz, -1 for any other code.
int samplesPerPeriod(int code);

// Fundamental and third harmonic of the first period of `samples` (raw converter counts; at
// least samplesPerPeriod(code) values are read, the rest are ignored). `channel` 0 is the current
// channel; any other value is treated as the probe channel. `highSerial` selects the scales of the
// sensors with serial numbers above 10510000.
// Throws PPeriodException("error period") for a frequency code other than 50 or 60.
HarmonicComponents analyseHarmonics(const float* samples, int channel, int code, bool highSerial);

// Turns the current channel's phases by -pi (without wrapping) when its fundamental is more than
// a right angle away from the probe's; returns whether it did.
bool alignPolarity(HarmonicComponents& current, const HarmonicComponents& probe);

// Scales the probe's third harmonic to the size it has in the current channel (x 0.75 more in
// three-phase installations). A probe with a zero fundamental cannot be scaled: it is left
// unchanged and false is returned, so the caller can refuse the reading instead of storing
// an infinite or undefined current.
bool compensateProbe(const HarmonicComponents& current, HarmonicComponents& probe, bool threePhase);

// Third-harmonic phasor of `current` minus that of `probe`.
PhasorDifference phasorDifference(const HarmonicComponents& current, const HarmonicComponents& probe);

// Mirrors the first `count` samples about the mean of the first period (so an inverted current
// channel is drawn the right way up). `samples` must hold at least max(count, period) values.
// Returns 0, or -1 without changing anything when the frequency code is not 50 or 60.
int invertAboutMean(float* samples, int count, int code);

}  // namespace varnek
