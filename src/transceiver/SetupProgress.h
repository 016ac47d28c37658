#pragma once

#include <functional>

namespace varnek::setup {

// The setup window's progress bar as the dialogue drives it: range 0 to 800 in steps of 5. A
// step past the end starts again from the beginning, as the bar keeps moving for as long as a
// transceiver answers "busy". Whoever shows the bar listens to `changed`.
class SetupProgress {
public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 800;
    static constexpr int kStep = 5;

    int position() const { return position_; }
    void stepIt();
    void setPosition(int position);

    std::function<void(int position)> changed;

private:
    int position_ = kMinimum;
};

}  // namespace varnek::setup
