#pragma once

namespace varnek {

// Fundamental and third harmonic of one sampled channel. Magnitudes are half the peak value in
// milliampere (callers double them for peak values); phases are radians from the first sample.
// Kept as 32-bit floats on purpose: the stored readings were computed with these roundings.
struct HarmonicComponents {
    float fundamentalMagnitude = 0.0F;
    float fundamentalPhase = 0.0F;
    float thirdMagnitude = 0.0F;
    float thirdPhase = 0.0F;
};

}  // namespace varnek
