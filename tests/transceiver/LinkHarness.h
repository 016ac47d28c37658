/*
 * Wraps a USB_ftdi link around a MemoryStream that the link owns. It keeps a raw pointer to the
 * stream for scripting chunks and a shared pointer to the stream's log for inspecting calls.
 * readEscaped and readMarked copy what a read delivered into a Bytes value, or give empty bytes on
 * any result but LinkOk.
 */
#pragma once

#include "transceiver/MemoryStream.h"
#include "transceiver/UsbFtdi.h"

#include <array>
#include <memory>

namespace varnek::test {

// A link over an in-memory stream, with the stream and its log kept at hand.
struct LinkHarness {
    explicit LinkHarness(LinkWaits waits = {}) {
        auto owned = std::make_unique<MemoryStream>();
        // The raw pointer is taken before ownership moves into the link; it stays valid only as
        // long as link lives.
        stream = owned.get();
        // The log is shared so that it stays readable after the link and stream are destroyed.
        log = owned->log();
        link = std::make_unique<USB_ftdi>(std::move(owned), waits);
    }

    // Opens the link and scripts one chunk per entry, each arriving without delay.
    LinkHarness& opened(std::initializer_list<Bytes> chunks = {}) {
        link->Open();
        for (const Bytes& chunk : chunks) stream->addChunk(chunk);
        return *this;
    }

    struct Read {
        LinkResult result = LinkResult::LinkTimeout;
        Bytes bytes;
    };

    Read readEscaped() {
        // 512 bytes, matching the room that ReadEscapedFrame is given by the other tests.
        std::array<std::uint8_t, 512> out{};
        const FrameRead read = link->ReadEscapedFrame(out);
        return {read.result, read.result == LinkResult::LinkOk ? Bytes(out.begin(), out.begin() + read.count) : Bytes{}};
    }

    Read readMarked() {
        // Marked replies get 256 bytes of room, which allows 255 bytes before the end marker.
        std::array<std::uint8_t, 256> out{};
        const FrameRead read = link->ReadMarkedReply(out);
        return {read.result, read.result == LinkResult::LinkOk ? Bytes(out.begin(), out.begin() + read.count) : Bytes{}};
    }

    MemoryStream* stream = nullptr;
    std::shared_ptr<const MemoryStream::Log> log;
    std::unique_ptr<USB_ftdi> link;
};

// The bytes of a C string without its terminating NUL.
inline Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace varnek::test
