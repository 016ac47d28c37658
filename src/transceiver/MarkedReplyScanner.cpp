/*
 * Collects a marked reply byte by byte into the caller's frame, keeping only the discarding flag
 * from one chunk to the next. A start marker restarts the frame, and an end marker completes it.
 */
#include "transceiver/MarkedReplyScanner.h"

#include "transceiver/Frames.h"

namespace varnek {

namespace {
bool isStart(std::uint8_t b) { return b == STX || b == MarkStart; }
bool isEnd(std::uint8_t b) { return b == ETX || b == MarkEnd; }
}  // namespace

int MarkedReplyScanner::scan(const std::uint8_t* chunk, int count, FrameBuffer& frame) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = chunk[i];
        if (discarding_) {
            if (!isStart(b)) continue;
            discarding_ = false;
        }
        if (isStart(b)) frame.length = 0;
        if (isEnd(b)) {
            // The end marker is kept out of the reply's length.
            frame.bytes[frame.length] = b;
            return i + 1;
        }
        // The end test comes first, so an end marker after 255 stored bytes still lands at index
        // 255 at most. Only a 256th non-end byte drops the reply.
        if (frame.length >= MaxLength) {
            discarding_ = true;
            frame.length = 0;
            continue;
        }
        frame.bytes[frame.length++] = b;
    }
    return -1;
}

}  // namespace varnek
