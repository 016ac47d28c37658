#pragma once

// Cuts the bytes the PC sends into frames. Every PC frame runs from STX to the next ETX:
//
//   short command    STX letter ETX
//   checked command  STX letter crcLo crcHi ETX   (the CRC of G, N, + holds no STX or ETX)
//   escaped message  STX letter escaped-body ETX   (escaping keeps STX/ETX out of the body)
//
// Bytes outside a frame, a frame cut short by a new STX and an overlong frame come back as
// stray bytes, so the caller can report them. A frame may arrive in any number of pieces.

#include "transceiver/Frames.h"

#include <span>
#include <vector>

namespace varnek::sim {

struct FramerEvent {
    enum Kind { Frame, Stray };
    Kind kind = Frame;
    Bytes bytes;
};

class CommandFramer {
public:
    // Longer than any frame the PC sends (an A entry escapes to at most 79 bytes).
    static constexpr std::size_t MaxFrame = 160;

    std::vector<FramerEvent> feed(std::span<const std::uint8_t> bytes);

private:
    void flushStray(std::vector<FramerEvent>& out);

    Bytes frame_;
    bool inFrame_ = false;
    Bytes stray_;
};

}  // namespace varnek::sim
