#pragma once

namespace varnek::analysis {

// What the leakage current window shows: the total leakage readings (the default) or the
// resistive readings.
enum class LeakageMode { Total, Resistive };

}  // namespace varnek::analysis
