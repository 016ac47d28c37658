#pragma once

// The numbers the PC derives from a resistive reading, worked out here in double precision so
// the simulator can say what the PC should find.
//
// Per channel (first period of N samples, N = 36 at 50 Hz, 30 at 60 Hz; s = counts per mA):
//   v_j = (x_j - mean) / s,  C_k = sum v_j cos(2 pi k j / N),  S_k = sum v_j sin(2 pi k j / N)
//   magnitude_k = |(C_k + i S_k) / N|   (half the peak value, mA),  phase_k = atan2(S_k, C_k)
// A channel sample_j = offset + s (A cos(2 pi k j / N - phi)) thus gives magnitude A/2, phase phi.
//
// Resistive third harmonic, from current channel c and probe channel p:
//   1. polarity: when the current's fundamental is more than 90° from the probe's (angle folded
//      into 0..180°), the current's third phase is turned by -180°;
//   2. compensation: p3' = p3 * f * c1 / p1, f = 0.75 three-phase (mode 3), 1.0 otherwise;
//   3. I3res = | c3 e^(i phi_c3) - p3' e^(i phi_p3) |, half peak mA; the PC shows
//      2 * 1000 * I3res in µA peak.

#include "MeasurementRecord.h"

#include <complex>

namespace varnek::sim {

struct Harmonics {
    double fundamentalMagnitude = 0.0;  // mA, half peak
    double fundamentalPhase = 0.0;      // radians, -pi .. pi
    double thirdMagnitude = 0.0;
    double thirdPhase = 0.0;
};

struct ResistiveThird {
    bool inverted = false;        // the current channel was turned by -180°
    bool defined = true;          // false when the probe has no fundamental to scale by
    double magnitude = 0.0;       // mA, half peak
    double phase = 0.0;
    double microAmpPeak() const { return magnitude * 2000.0; }
};

// -pi < result <= pi
double wrapPhase(double radians);

bool polarityInverted(double currentFundamentalPhase, double probeFundamentalPhase);
double compensationFactor(int mode);

Harmonics analyseSamples(const Samples& samples, int frequency, double countsPerMilliAmp);
ResistiveThird resistiveThird(const Harmonics& current, const Harmonics& probe, int mode);

// Peak above the period mean in mA, worked out as the PC does: integer mean (truncated), integer
// peak (at least 0), difference divided by the scale.
double totalCurrentPeak(const Samples& samples, int frequency, double countsPerMilliAmp);

}  // namespace varnek::sim
