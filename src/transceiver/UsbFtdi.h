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
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace varnek {

enum class LinkResult { LinkOk = 0, LinkWriteFailed = 2, LinkTimeout = 3 };

// The room a read needs: a reply frame, ETX included, and a marked reply from its start marker.
constexpr std::size_t kReplyFrameRoom = LinkBufferSize;
constexpr std::size_t kMarkedReplyRoom = 256;

// What a read gave: LinkOk with the number of bytes delivered, or LinkTimeout with nothing.
struct FrameRead {
    LinkResult result = LinkResult::LinkTimeout;
    int count = 0;
};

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
    // Drops whatever both queues hold, then sends `bytes`: LinkOk or LinkWriteFailed.
    // Bytes left over after the last frame read are kept; they belong to the next read.
    LinkResult Write(std::span<const std::uint8_t> bytes);
    // The next marked reply into `out`, or LinkTimeout with `out` untouched when none was
    // complete within the wait.
    FrameRead ReadMarkedReply(std::span<std::uint8_t, kMarkedReplyRoom> out);
    // The next reply frame, unescaped and with its ETX, into `out`, or LinkTimeout with `out`
    // untouched when none was complete within the wait.
    FrameRead ReadEscapedFrame(std::span<std::uint8_t, kReplyFrameRoom> out);

    bool isOpen() const { return open_; }
    // Bytes that followed the end marker of the last frame read, still to be delivered.
    int pendingCount() const { return pendingCount_; }
    const EscapedFrameScanner& escapedScanner() const { return escapedScanner_; }

private:
    using ScanChunk = std::function<int(const std::uint8_t* chunk, int count, FrameBuffer& frame)>;
    FrameRead readFrame(int waitMs, const ScanChunk& scan, std::span<std::uint8_t> out);

    std::unique_ptr<ByteStream> stream_;
    LinkWaits waits_;
    bool open_ = false;
    std::array<std::uint8_t, LinkBufferSize> pending_{};
    int pendingCount_ = 0;
    EscapedFrameScanner escapedScanner_;
    MarkedReplyScanner markedScanner_;
};

}  // namespace varnek
