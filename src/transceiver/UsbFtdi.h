#pragma once

// The link to the transceiver through its USB serial adapter. It writes whole frames that the
// caller has built and reads the two frame forms the transceiver sends; which letters travel and
// what they mean is the sessions' business.
//
// Wire forms read here (see EscapedFrameScanner.h and MarkedReplyScanner.h for their layout):
//   reply frame    STX escaped-payload ETX      delivered unescaped, ETX included
//   marked reply   '*'|STX letter bytes '!'|ETX delivered from the start marker, end marker left out
// Wire forms written (built with Frames.h): short command, checked command, escaped message.

#include "transceiver/ByteStream.h"
#include "transceiver/EscapedFrameScanner.h"
#include "transceiver/FrameBuffer.h"
#include "transceiver/MarkedReplyScanner.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace varnek {

enum LinkResult { LinkOk = 0, LinkWriteFailed = 2, LinkTimeout = 3 };

// How long a read waits for its frame, from the moment it starts: the frame must be complete
// within it however its bytes arrive, so a line that trickles or floods bytes without ever
// completing a frame cannot hold the session. Tests shorten them; the sessions keep these.
struct LinkWaits {
    int markedReplyMs = 10000;
    int escapedFrameMs = 4000;
};

class USB_ftdi {
public:
    explicit USB_ftdi(std::unique_ptr<ByteStream> stream, LinkWaits waits = {});
    ~USB_ftdi();
    USB_ftdi(const USB_ftdi&) = delete;
    USB_ftdi& operator=(const USB_ftdi&) = delete;

    // Opens and configures the adapter. On a link that is already open it stays open and usable.
    // When the adapter opens but refuses its configuration the link still counts as open, so
    // that Close() releases it.
    bool Open();
    // True when closed, also when it was not open; false when the adapter refused (still open).
    bool Close();
    // Drops whatever both queues hold, then sends `count` bytes: LinkOk or LinkWriteFailed.
    // Bytes left over after the last frame read are kept; they belong to the next read.
    int Write(const std::uint8_t* bytes, int count);
    int Write(std::span<const std::uint8_t> bytes) {
        return Write(bytes.data(), static_cast<int>(bytes.size()));
    }
    // The next marked reply into `out` (room for 256 bytes): LinkOk, or LinkTimeout with `out`
    // and `outCount` untouched when none was complete within the wait.
    int ReadMarkedReply(std::uint8_t* out, int& outCount);
    // The next reply frame, unescaped and with its ETX, into `out` (room for 512 bytes): LinkOk,
    // or LinkTimeout with `out` and `outCount` untouched when none was complete within the wait.
    int ReadEscapedFrame(std::uint8_t* out, int& outCount);

    bool isOpen() const { return open_; }
    // Bytes that followed the end marker of the last frame read, still to be delivered.
    int pendingCount() const { return pendingCount_; }
    const EscapedFrameScanner& escapedScanner() const { return escapedScanner_; }

private:
    using ScanChunk = std::function<int(const std::uint8_t* chunk, int count, FrameBuffer& frame)>;
    int readFrame(int waitMs, const ScanChunk& scan, std::uint8_t* out, int& outCount);

    std::unique_ptr<ByteStream> stream_;
    LinkWaits waits_;
    bool open_ = false;
    std::array<std::uint8_t, LinkBufferSize> pending_{};
    int pendingCount_ = 0;
    EscapedFrameScanner escapedScanner_;
    MarkedReplyScanner markedScanner_;
};

}  // namespace varnek
