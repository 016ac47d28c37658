#pragma once

namespace varnek {

// Third-harmonic phasor of the current channel less that of the (scaled) probe channel: the
// resistive third-harmonic current, half peak in milliampere.
struct PhasorDifference {
    float magnitude = 0.0F;
    float phase = 0.0F;
};

}  // namespace varnek
