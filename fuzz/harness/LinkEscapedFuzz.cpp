#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "LinkStreams.h"
#include "transceiver/EscapedFrameScanner.h"

namespace varnek::fuzz {

namespace {

// The reply frames of a line, byte by byte as the link's reader is meant to take them: an
// escaped byte is data, STX starts afresh, ETX ends a frame and comes with it, and a frame that
// outgrows the buffer is skipped up to the next STX.
std::vector<Bytes> modelFrames(const Bytes& line) {
    std::vector<Bytes> frames;
    Bytes frame;
    bool inFrame = false, escape = false, skipping = false;
    const auto tooLong = [&] {
        if (frame.size() < static_cast<std::size_t>(LinkBufferSize)) return false;
        frame.clear();
        inFrame = escape = false;
        skipping = true;
        return true;
    };
    for (std::uint8_t b : line) {
        if (skipping && b != STX) continue;
        skipping = false;
        if (escape && inFrame) {
            escape = false;
            if (!tooLong()) frame.push_back(static_cast<std::uint8_t>(b - 0x20));
        } else if (b == DLE) {
            escape = true;
        } else if (b == STX) {
            inFrame = true;
            escape = false;
            frame.clear();
        } else if (!tooLong()) {
            frame.push_back(b);
            if (b == ETX) {
                frames.push_back(frame);
                frame.clear();
                inFrame = escape = false;
            }
        }
    }
    return frames;
}

}  // namespace

int linkEscaped(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const LinkInput li = readLinkInput(
        in, [](Bytes& payload) { return replyFrame(payload, false); },
        [](std::uint8_t b) { return b != STX && b != ETX && b != DLE; });

    const std::vector<Bytes> model = modelFrames(li.line);
    for (const Bytes& f : model) FUZZ_CHECK(!f.empty() && f.back() == ETX && f.size() <= std::size_t(LinkBufferSize));
    if (li.framed) {
        // Encoded payloads come back whole, each with its ETX; those too long for the buffer not at all.
        std::vector<Bytes> expected;
        for (const Bytes& p : li.payloads) {
            if (p.size() + 1 > std::size_t(LinkBufferSize)) continue;
            expected.push_back(p);
            expected.back().push_back(ETX);
        }
        FUZZ_CHECK(model == expected);
    }

    const std::vector<Bytes> chunks = chunked(li);
    FUZZ_CHECK_MSG(scanChunks<EscapedFrameScanner>(chunks) == model, "the chunking changed the frames");

    const auto frames = readThroughLink(li, LinkBufferSize, LinkBufferSize,
                                        [](USB_ftdi& link, std::span<std::uint8_t> out) {
                                            return link.ReadEscapedFrame(out.first<kReplyFrameRoom>());
                                        });
    if (li.delaysMs.empty()) {
        FUZZ_CHECK_MSG(frames == model, "USB_ftdi delivered other frames than the line holds");
    } else {
        // A time-out loses the frame in assembly; what comes through is still a whole frame.
        for (const Bytes& f : frames) FUZZ_CHECK(!f.empty() && f.back() == ETX);
    }
    return 0;
}

}  // namespace varnek::fuzz
