#pragma once

#include "evaluation/Waveforms.h"

namespace varnek {

// A reading's waveforms as every picture of it draws them (the oscillogram window, the printed
// measurement report, the mailed report): the current channel mirrored about its mean when its
// fundamental stands more than a right angle away from the probe's, so both curves stand the same
// way up. `current` carries the turned phases. Throws PPeriodException("error period") for a
// frequency code other than 50 or 60.
struct DrawnWaveforms {
    Waveforms samples;
    HarmonicComponents current;
    HarmonicComponents probe;
    bool currentMirrored = false;
};
DrawnWaveforms drawnWaveforms(const Waveforms& stored, int frequency, bool highSerial);

}  // namespace varnek
