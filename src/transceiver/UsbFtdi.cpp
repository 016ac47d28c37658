#include "transceiver/UsbFtdi.h"

#include <algorithm>
#include <utility>

namespace varnek {

USB_ftdi::USB_ftdi(std::unique_ptr<ByteStream> stream, LinkWaits waits)
    : stream_(std::move(stream)), waits_(waits) {}

USB_ftdi::~USB_ftdi() {
    if (open_) stream_->close();
}

bool USB_ftdi::Open() {
    const bool configured = stream_->open();
    // A stream that opened but refused its settings is still open and must be closed later.
    open_ = stream_->isOpen();
    return configured && open_;
}

bool USB_ftdi::Close() {
    if (!open_) return true;
    if (!stream_->close()) return false;
    open_ = false;
    return true;
}

LinkResult USB_ftdi::Write(std::span<const std::uint8_t> bytes) {
    // A closed stream refuses the purge, so writing on a closed link fails here.
    if (!stream_->purge()) return LinkResult::LinkWriteFailed;
    if (!stream_->write(bytes.data(), static_cast<int>(bytes.size()))) return LinkResult::LinkWriteFailed;
    return LinkResult::LinkOk;
}

FrameRead USB_ftdi::ReadMarkedReply(std::span<std::uint8_t, kMarkedReplyRoom> out) {
    return readFrame(
        waits_.markedReplyMs,
        [this](const std::uint8_t* chunk, int count, FrameBuffer& frame) {
            return markedScanner_.scan(chunk, count, frame);
        },
        out);
}

FrameRead USB_ftdi::ReadEscapedFrame(std::span<std::uint8_t, kReplyFrameRoom> out) {
    return readFrame(
        waits_.escapedFrameMs,
        [this](const std::uint8_t* chunk, int count, FrameBuffer& frame) {
            return escapedScanner_.scan(chunk, count, frame);
        },
        out);
}

FrameRead USB_ftdi::readFrame(int waitMs, const ScanChunk& scan, std::span<std::uint8_t> out) {
    FrameBuffer frame;
    std::array<std::uint8_t, LinkBufferSize> chunk;
    const std::int64_t deadline = stream_->clockMs() + waitMs;
    for (;;) {
        int count = 0;
        if (pendingCount_ > 0) {
            // Left over from the previous frame: scanned before anything new is read.
            count = pendingCount_;
            std::copy_n(pending_.begin(), count, chunk.begin());
            pendingCount_ = 0;
        } else {
            // The time left of this read's wait, not a fresh wait per chunk: bytes that keep
            // coming without completing a frame do not keep the read going.
            const std::int64_t left = deadline - stream_->clockMs();
            if (left <= 0 || !stream_->waitForData(static_cast<int>(left))) return {};
            // More than a chunk may be queued; the rest stays queued for the next turn.
            count = stream_->read(chunk.data(), LinkBufferSize);
            if (count <= 0) continue;
        }
        const int end = scan(chunk.data(), count, frame);
        if (end < 0) continue;
        pendingCount_ = count - end;
        std::copy(chunk.begin() + end, chunk.begin() + count, pending_.begin());
        // The scanners never deliver more than the room of their read.
        const int length = std::min(frame.length, static_cast<int>(out.size()));
        std::copy_n(frame.bytes.begin(), length, out.begin());
        return {LinkResult::LinkOk, length};
    }
}

}  // namespace varnek
