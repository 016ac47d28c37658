#pragma once

// How the link harnesses read their input.
//
//   byte 0        bits 0..4  number of chunk sizes L (0: the bytes arrive in one piece)
//                 bit 5      chunks arrive after delays, so reads may time out half way
//                 bit 6      the rest is a list of frames to encode, not raw bytes
//   L bytes       chunk sizes minus 1, used in turn
//   L bytes       only with bit 5: the silence before each chunk, in units of 50 ms
//   the rest      raw: the bytes on the line
//                 frames: repeated [length byte, noise count byte, noise count bytes of noise,
//                 length bytes of payload]; a length byte of 255 stands for 255 + the next byte * 2

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "transceiver/FrameBuffer.h"
#include "transceiver/Frames.h"
#include "transceiver/MemoryStream.h"
#include "transceiver/UsbFtdi.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace varnek::fuzz {

struct LinkInput {
    std::vector<int> chunkSizes;
    std::vector<int> delaysMs;  // empty without delays
    bool framed = false;
    Bytes line;                     // what arrives on the line
    std::vector<Bytes> payloads;    // framed: the payloads in sending order
};

// `encode` makes one frame of a payload; `noiseAllowed` says which bytes may stand between frames.
template <typename Encode, typename NoiseAllowed>
LinkInput readLinkInput(FuzzInput& in, Encode encode, NoiseAllowed noiseAllowed) {
    LinkInput li;
    const std::uint8_t head = in.u8();
    const int plan = head & 0x1F;
    for (int i = 0; i < plan; ++i) li.chunkSizes.push_back(in.u8() + 1);
    if (head & 0x20)
        for (int i = 0; i < plan; ++i) li.delaysMs.push_back(in.u8() * 50);
    li.framed = (head & 0x40) != 0;
    if (!li.framed) {
        const auto rest = in.rest();
        li.line.assign(rest.begin(), rest.end());
        return li;
    }
    while (!in.empty()) {
        int length = in.u8();
        if (length == 255) length += in.u8() * 2;
        const int noise = in.u8();
        for (std::uint8_t b : in.bytes(static_cast<std::size_t>(noise)))
            if (noiseAllowed(b)) li.line.push_back(b);
        const auto payload = in.bytes(static_cast<std::size_t>(length));
        li.payloads.emplace_back(payload.begin(), payload.end());
        const Bytes frame = encode(li.payloads.back());
        li.line.insert(li.line.end(), frame.begin(), frame.end());
    }
    return li;
}

// The line's bytes cut by the chunk plan.
inline std::vector<Bytes> chunked(const LinkInput& li) {
    std::vector<Bytes> chunks;
    std::size_t at = 0;
    for (std::size_t turn = 0; at < li.line.size(); ++turn) {
        const std::size_t size = li.chunkSizes.empty() ? li.line.size()
                                                       : static_cast<std::size_t>(li.chunkSizes[turn % li.chunkSizes.size()]);
        const std::size_t n = std::min(size, li.line.size() - at);
        chunks.emplace_back(li.line.begin() + static_cast<std::ptrdiff_t>(at),
                            li.line.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    return chunks;
}

inline int chunkDelay(const LinkInput& li, std::size_t index) {
    return li.delaysMs.empty() ? 0 : li.delaysMs[index % li.delaysMs.size()];
}

// What a scanner delivers when the chunks are fed as USB_ftdi feeds them: the bytes after a
// frame's end go to the next frame, which starts empty.
template <typename Scanner>
std::vector<Bytes> scanChunks(const std::vector<Bytes>& chunks) {
    Scanner scanner;
    FrameBuffer frame;
    std::vector<Bytes> frames;
    for (const Bytes& chunk : chunks) {
        int at = 0;
        const int size = static_cast<int>(chunk.size());
        while (at < size) {
            const int end = scanner.scan(chunk.data() + at, size - at, frame);
            if (end < 0) break;
            FUZZ_CHECK(end > 0 && end <= size - at);
            FUZZ_CHECK(frame.length >= 0 && frame.length <= LinkBufferSize);
            frames.emplace_back(frame.bytes.begin(), frame.bytes.begin() + frame.length);
            frame = FrameBuffer{};
            at += end;
        }
    }
    return frames;
}

// Every frame USB_ftdi reads from the line until it stays silent. `read` is one of its two
// readers; `outSize` the room the callers give it, exactly, so a write past it is caught.
template <typename Read>
std::vector<Bytes> readThroughLink(const LinkInput& li, std::size_t outSize, int maxFrame, Read read) {
    auto owned = std::make_unique<MemoryStream>();
    MemoryStream* stream = owned.get();
    const std::vector<Bytes> chunks = chunked(li);
    for (std::size_t i = 0; i < chunks.size(); ++i) stream->addChunk(chunks[i], chunkDelay(li, i));
    USB_ftdi link(std::move(owned));
    FUZZ_CHECK(link.Open());

    std::vector<Bytes> frames;
    constexpr std::uint8_t kUntouched = 0xA5;
    // Each delivered frame takes at least one byte. A read's wait is counted from its start, so a
    // chunk's silence (at most 12.75 s) ends at most four reads of 4 s, one more that began just
    // before it, and one that ran out of time the moment the chunk came.
    const std::size_t turns = li.line.size() + 6 * chunks.size() + 2;
    for (std::size_t turn = 0;; ++turn) {
        FUZZ_CHECK_MSG(turn <= turns, "the link keeps delivering frames from a finished line");
        if (turn > turns) break;
        std::vector<std::uint8_t> out(outSize, kUntouched);
        const FrameRead r = read(link, std::span<std::uint8_t>(out));
        const int count = r.count;
        if (r.result == LinkResult::LinkTimeout) {
            FUZZ_CHECK(count == 0);
            FUZZ_CHECK(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == kUntouched; }));
            if (stream->scriptedCount() == 0 && stream->queuedCount() == 0 && link.pendingCount() == 0) break;
            continue;
        }
        FUZZ_CHECK(r.result == LinkResult::LinkOk);
        FUZZ_CHECK(count >= 0 && count <= maxFrame);
        FUZZ_CHECK(link.pendingCount() >= 0 && link.pendingCount() <= LinkBufferSize);
        frames.emplace_back(out.begin(), out.begin() + count);
    }
    return frames;
}

}  // namespace varnek::fuzz
