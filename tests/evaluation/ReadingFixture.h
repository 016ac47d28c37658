#pragma once

#include <array>

namespace varnek::test {

// A 50 Hz resistive reading in raw counts: a current channel of about 1200 counts peak with a
// small third harmonic, opposite in polarity to a strong probe channel, with a few counts of
// noise. Samples 36..49 continue the waveform, as the sensor sends them.
inline constexpr std::array<float, 50> kFixtureCurrent = {
    32519, 32285, 32056, 31852, 31693, 31589, 31536, 31541, 31591, 31667,
    31773, 31879, 31999, 32118, 32252, 32407, 32590, 32793, 33022, 33256,
    33478, 33680, 33843, 33952, 33997, 33993, 33950, 33866, 33763, 33657,
    33538, 33416, 33279, 33126, 32949, 32739, 32513, 32281, 32052, 31855,
    31691, 31588, 31536, 31540, 31588, 31671, 31768, 31883, 31997, 32117,
};

inline constexpr std::array<float, 50> kFixtureProbe = {
    41515, 41789, 41780, 41429, 40703, 39617, 38231, 36628, 34921, 33212,
    31601, 30143, 28862, 27749, 26775, 25918, 25157, 24515, 24024, 23747,
    23755, 24106, 24833, 25914, 27301, 28907, 30615, 32325, 33934, 35394,
    36678, 37791, 38760, 39622, 40380, 41023, 41514, 41790, 41783, 41424,
    40706, 39623, 38230, 36631, 34920, 33212, 31599, 30141, 28861, 27747,
};

}  // namespace varnek::test
