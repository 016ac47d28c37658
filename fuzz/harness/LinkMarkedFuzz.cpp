/*
 * Checks the marked-reply reader against a reference model. The input becomes a line of bytes, and
 * the model cuts it into replies. The scanner over the chunk plan, and USB_ftdi over a memory
 * stream, must deliver the same replies. With framed input, the model must return each
 * short-enough payload behind its start marker.
 */
#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "LinkStreams.h"
#include "transceiver/MarkedReplyScanner.h"

namespace varnek::fuzz {

namespace {

// STX and MarkStart both open a reply; ETX and MarkEnd both close one.
bool isStart(std::uint8_t b) { return b == STX || b == MarkStart; }
bool isEnd(std::uint8_t b) { return b == ETX || b == MarkEnd; }

// The marked replies of a line as the setup dialogue is meant to get them: from the start marker
// (kept) to the end marker (left out); a reply longer than MaxLength is skipped up to the next
// start marker.
std::vector<Bytes> modelReplies(const Bytes& line) {
    std::vector<Bytes> replies;
    Bytes reply;
    bool skipping = false;
    for (std::uint8_t b : line) {
        if (skipping && !isStart(b)) continue;
        skipping = false;
        // A start byte clears the reply and is then kept as its first byte, so [MarkStart, 'a',
        // MarkEnd] yields [MarkStart, 'a'].
        if (isStart(b)) reply.clear();
        if (isEnd(b)) {
            replies.push_back(reply);
            reply.clear();
        } else if (reply.size() >= std::size_t(MarkedReplyScanner::MaxLength)) {
            reply.clear();
            skipping = true;
        } else {
            reply.push_back(b);
        }
    }
    return replies;
}

// Turns marker bytes into 'x' so a payload cannot open or close a reply in its middle.
std::uint8_t plain(std::uint8_t b) { return isStart(b) || isEnd(b) ? std::uint8_t('x') : b; }

}  // namespace

int linkMarked(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const LinkInput li = readLinkInput(
        in,
        [](Bytes& payload) {
            for (std::uint8_t& b : payload) b = plain(b);
            Bytes frame{MarkStart};
            frame.insert(frame.end(), payload.begin(), payload.end());
            frame.push_back(MarkEnd);
            return frame;
        },
        [](std::uint8_t b) { return !isStart(b) && !isEnd(b); });

    const std::vector<Bytes> model = modelReplies(li.line);
    for (const Bytes& r : model) FUZZ_CHECK(r.size() <= std::size_t(MarkedReplyScanner::MaxLength));
    if (li.framed) {
        std::vector<Bytes> expected;
        for (const Bytes& p : li.payloads) {
            // The reply holds the marker plus the payload, so a payload of MaxLength bytes is one
            // byte too many and is expected to be dropped.
            if (p.size() + 1 > std::size_t(MarkedReplyScanner::MaxLength)) continue;
            expected.push_back(Bytes{MarkStart});
            expected.back().insert(expected.back().end(), p.begin(), p.end());
        }
        FUZZ_CHECK(model == expected);
    }

    const std::vector<Bytes> chunks = chunked(li);
    FUZZ_CHECK_MSG(scanChunks<MarkedReplyScanner>(chunks) == model, "the chunking changed the replies");

    // The setup session gives the reader 256 bytes.
    const auto replies = readThroughLink(li, kMarkedReplyRoom, MarkedReplyScanner::MaxLength,
                                         [](USB_ftdi& link, std::span<std::uint8_t> out) {
                                             return link.ReadMarkedReply(out.first<kMarkedReplyRoom>());
                                         });
    // With delays, a read may time out mid-reply, so replies are compared only when the line
    // arrives without pauses.
    if (li.delaysMs.empty()) FUZZ_CHECK_MSG(replies == model, "USB_ftdi delivered other replies than the line holds");
    return 0;
}

}  // namespace varnek::fuzz
