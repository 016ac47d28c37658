/*
 * Splits the PC's byte stream into STX..ETX frames. A partial frame waits in frame_ across feed
 * calls, while stray_ gathers bytes outside any frame. Each call returns its events in arrival
 * order, and stray bytes are flushed before a new frame starts and at the end of the call.
 */
#include "CommandFramer.h"

namespace varnek::sim {

void CommandFramer::flushStray(std::vector<FramerEvent>& out) {
    if (stray_.empty()) return;
    out.push_back({FramerEvent::Stray, std::move(stray_)});
    // After std::move the vector is valid but unspecified, so it is cleared before gathering more.
    stray_.clear();
}

std::vector<FramerEvent> CommandFramer::feed(std::span<const std::uint8_t> bytes) {
    std::vector<FramerEvent> out;
    for (const std::uint8_t b : bytes) {
        if (b == STX) {
            // An STX inside an open frame ends that frame unfinished, and its bytes are reported
            // as stray ahead of the new frame.
            if (inFrame_) stray_.insert(stray_.end(), frame_.begin(), frame_.end());
            flushStray(out);
            frame_.assign(1, b);
            inFrame_ = true;
            continue;
        }
        if (!inFrame_) {
            stray_.push_back(b);
            continue;
        }
        frame_.push_back(b);
        if (b == ETX) {
            out.push_back({FramerEvent::Frame, std::move(frame_)});
            frame_.clear();
            inFrame_ = false;
        } else if (frame_.size() > MaxFrame) {
            stray_.insert(stray_.end(), frame_.begin(), frame_.end());
            frame_.clear();
            inFrame_ = false;
        }
    }
    // Stray bytes are reported per read; a partial frame waits for the rest.
    flushStray(out);
    return out;
}

}  // namespace varnek::sim
