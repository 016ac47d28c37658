#pragma once

// Marked replies, transceiver -> PC (setup dialogue):
//
//   '*' or STX          start marker; delivered as byte 0
//   letter              byte 1: q busy, r ready, p entry accepted
//   further bytes       as they are: no escapes, no checksum
//   '!' or ETX          end marker; not delivered
//
// At most MaxLength bytes come before the end marker.

#include "transceiver/FrameBuffer.h"

#include <cstdint>

namespace varnek {

// Assembles marked replies from the chunks one adapter read delivers.
class MarkedReplyScanner {
public:
    static constexpr int MaxLength = 255;

    // Scans `count` bytes of `chunk` into `frame`. Returns the index just past the end marker of a
    // complete reply (the reply is frame.bytes[0 .. frame.length), without the end marker), or -1
    // when the chunk ended first.
    int scan(const std::uint8_t* chunk, int count, FrameBuffer& frame);

    bool discarding() const { return discarding_; }

private:
    // A reply outgrew MaxLength: skip to the next start marker instead of delivering a cut reply.
    bool discarding_ = false;
};

}  // namespace varnek
