#pragma once

// Reply frames, transceiver -> PC (receive dialogue):
//
//   STX                 start marker; it and every byte before it are dropped
//   escaped payload     reply letter, record data [, crcLo crcHi over letter and data]
//                       DLE, b + 0x20 stands for any payload byte b below 0x20
//   ETX                 end marker; delivered with the payload and counted in its length
//
// A delivered frame is therefore the unescaped payload followed by ETX, at most LinkBufferSize
// bytes in all.

#include "transceiver/FrameBuffer.h"

#include <cstdint>

namespace varnek {

// Assembles reply frames from the chunks one adapter read delivers. Whether a frame has started
// and whether the byte after a DLE is still due are kept from one chunk, and one read call, to the
// next.
class EscapedFrameScanner {
public:
    // Scans `count` bytes of `chunk` into `frame`. Returns the index just past the ETX of a
    // complete frame (the bytes from there on belong to the next frame), or -1 when the chunk
    // ended first.
    int scan(const std::uint8_t* chunk, int count, FrameBuffer& frame);

    bool inFrame() const { return inFrame_; }
    bool escapePending() const { return escapePending_; }
    bool discarding() const { return discarding_; }

private:
    void dropOversizeFrame(FrameBuffer& frame);

    bool inFrame_ = false;
    bool escapePending_ = false;
    // A frame outgrew the buffer: skip to the next STX instead of delivering a cut frame.
    bool discarding_ = false;
};

}  // namespace varnek
