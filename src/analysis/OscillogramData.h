#pragma once

#include "evaluation/Waveforms.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace varnek::analysis {

// What the oscillogram window shows of one saved resistive reading: both waveforms (the current
// channel mirrored about its mean when its fundamental stands opposite the probe's) and the
// fundamental and third harmonic of each channel, recomputed from the stored samples. The probe
// compensation of the receipt evaluation is not applied here.
struct OscillogramData {
    Waveforms waveforms;
    bool currentMirrored = false;
    QString current1st;  // 2 x fundamental, mA peak, one decimal
    QString current3rd;  // third / fundamental x 100, %, one decimal
    QString probe1st;    // 2 x 1000 x fundamental, µA peak, one decimal
    QString probe3rd;    // third / fundamental x 100, %, one decimal
};

// Nothing when the blob holds no complete pair of waveforms. A flat channel (zero fundamental)
// gets an empty percentage rather than a division by zero. Throws PPeriodException for a
// frequency code other than 50 or 60.
std::optional<OscillogramData> analyseOscillogram(const QByteArray& measurements, int frequency, bool highSerial);

// The stored results as the window writes them: ResCurrent with one decimal; StdCond and the
// percentage of Recommended with one decimal when both StdCond and Recommended are non-zero,
// else both empty.
struct StoredResultTexts {
    QString resCurrent;
    QString stdCond;
    QString percent;
};
StoredResultTexts storedResultTexts(double resCurrent, double stdCond, double recommended);

}  // namespace varnek::analysis
