/*
 * Keeps the bar position within 0..800 and reports each new position to `changed`.
 */
#include "transceiver/SetupProgress.h"

namespace varnek::setup {

void SetupProgress::stepIt() {
    int next = position_ + kStep;
    // From 800, 805 wraps to 0 + 5 % 800 = 5.
    if (next > kMaximum) next = kMinimum + (next - kMaximum) % (kMaximum - kMinimum);
    setPosition(next);
}

void SetupProgress::setPosition(int position) {
    position_ = position < kMinimum ? kMinimum : position > kMaximum ? kMaximum : position;
    if (changed) changed(position_);
}

}  // namespace varnek::setup
