#pragma once

#include "evaluation/Waveforms.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <array>

namespace varnek::reports {

// Sizes of the mailed report's two waveform charts, in pixels.
inline constexpr QSize kCurrentChartSize{289, 145};
inline constexpr QSize kProbeChartSize{289, 153};

// A chart that is never shown: white, flat, no title, legend or axis labels, the plot area from
// 5 % to 95 % of each direction, and the samples as a red line through the points 0 to 49.
QImage waveformPicture(const std::array<float, kSamplesPerChannel>& samples, QSize size);

// The same picture written as a Windows bitmap; false when the file could not be written.
bool saveWaveformPicture(const std::array<float, kSamplesPerChannel>& samples, QSize size, const QString& path);

}  // namespace varnek::reports
