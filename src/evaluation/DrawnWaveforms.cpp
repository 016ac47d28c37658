/*
 * Copies the stored samples, analyses both channels and, when the current's phases are turned,
 * also mirrors the copied current samples so the curve matches them.
 */
#include "evaluation/DrawnWaveforms.h"

namespace varnek {

DrawnWaveforms drawnWaveforms(const Waveforms& stored, int frequency, bool highSerial)
{
    DrawnWaveforms out;
    out.samples = stored;
    out.current = analyseHarmonics(out.samples.current.data(), kCurrentChannel, frequency, highSerial);
    out.probe = analyseHarmonics(out.samples.probe.data(), kProbeChannel, frequency, highSerial);
    // A frequency code other than 50 or 60 has already thrown above, so the mirroring that follows
    // succeeds.
    if (alignPolarity(out.current, out.probe))
        out.currentMirrored = invertAboutMean(out.samples.current.data(), kSamplesPerChannel, frequency) == 0;
    return out;
}

}  // namespace varnek
