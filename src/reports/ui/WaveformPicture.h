#pragma once

#include "evaluation/Waveforms.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <span>

namespace varnek::reports {

// Sizes of the mailed report's two waveform charts, in pixels.
inline constexpr QSize kCurrentChartSize{289, 145};
inline constexpr QSize kProbeChartSize{289, 153};

// The one drawing of a sampled channel, on screen and on paper: white, flat, no title, legend or
// axis labels, the plot area from 5 % to 95 % of each direction, and the samples as a red line
// through the points 0, 1, ... No samples: the bare axes.
QImage waveformPicture(std::span<const float> samples, QSize size);

// The same picture written as a Windows bitmap; false when the file could not be written.
bool saveWaveformPicture(const std::array<float, kSamplesPerChannel>& samples, QSize size, const QString& path);

}  // namespace varnek::reports
