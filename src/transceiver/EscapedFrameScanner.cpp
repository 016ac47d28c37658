/*
 * Pulls one escaped frame at a time out of a byte stream that arrives in arbitrary chunks. The
 * discarding, in-frame and escape flags persist between calls, so a frame may span many chunks,
 * and the frame buffer collects its bytes.
 */
#include "transceiver/EscapedFrameScanner.h"

#include "transceiver/Frames.h"

namespace varnek {

int EscapedFrameScanner::scan(const std::uint8_t* chunk, int count, FrameBuffer& frame) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = chunk[i];
        if (discarding_) {
            if (b != STX) continue;
            discarding_ = false;  // the STX starts the next frame below
        }
        // An escaped byte is stored minus 0x20, so DLE followed by 0x22 adds 0x02 to the frame.
        if (escapePending_ && inFrame_) {
            // Data even when it comes out as STX, ETX or DLE: that is what the escape is for.
            escapePending_ = false;
            if (frame.length >= LinkBufferSize) {
                dropOversizeFrame(frame);
                continue;
            }
            // The stored length includes the ETX, which ends up as the frame's last byte.
            frame.bytes[frame.length++] = static_cast<std::uint8_t>(b - 0x20);
            continue;
        }
        if (b == DLE) {
            escapePending_ = true;
            continue;
        }
        if (b == STX) {
            inFrame_ = true;
            escapePending_ = false;
            frame.length = 0;
            continue;
        }
        if (frame.length >= LinkBufferSize) {
            dropOversizeFrame(frame);
            continue;
        }
        frame.bytes[frame.length++] = b;
        if (b == ETX) {
            inFrame_ = false;
            escapePending_ = false;
            // The return value is the index just past the ETX; the caller scans the rest of the
            // chunk from there, and -1 means no frame ended in this chunk.
            return i + 1;
        }
    }
    return -1;
}

void EscapedFrameScanner::dropOversizeFrame(FrameBuffer& frame) {
    inFrame_ = false;
    escapePending_ = false;
    // Everything up to the next STX is skipped, and that STX then starts a fresh frame.
    discarding_ = true;
    frame.length = 0;
}

}  // namespace varnek
