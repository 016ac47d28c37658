#pragma once

// A transceiver that speaks the setup dialogue through a MemoryStream responder: it answers R
// with `busy` q replies and r, and every A frame with p, until it falls silent after
// `answeredEntries` entries. It keeps the bodies of the entries it received, unescaped.

#include "transceiver/Frames.h"
#include "transceiver/MemoryStream.h"

#include <memory>
#include <vector>

namespace varnek::test {

struct FakeTransceiver {
    int busy = 2;
    int answeredEntries = -1;  // -1: every entry
    Bytes beforeP;             // replies sent ahead of each p, in the same chunk
    bool silentToR = false;
    std::vector<Bytes> bodies;
    int commandsR = 0;

    static Bytes marked(char letter) { return Bytes{MarkStart, static_cast<std::uint8_t>(letter), MarkEnd}; }

    static Bytes unescape(std::span<const std::uint8_t> escaped) {
        Bytes out;
        for (std::size_t i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == DLE && i + 1 < escaped.size()) out.push_back(static_cast<std::uint8_t>(escaped[++i] - 0x20));
            else out.push_back(escaped[i]);
        }
        return out;
    }

    std::vector<MemoryStream::Chunk> answer(std::span<const std::uint8_t> written) {
        if (written.size() < 3 || written.front() != STX || written.back() != ETX) return {};
        if (written[1] == 'R') {
            ++commandsR;
            if (silentToR) return {};
            std::vector<MemoryStream::Chunk> chunks;
            for (int i = 0; i < busy; ++i) chunks.push_back({marked('q'), 0});
            chunks.push_back({marked('r'), 0});
            return chunks;
        }
        if (written[1] == 'A') {
            bodies.push_back(unescape(written.subspan(2, written.size() - 3)));
            if (answeredEntries >= 0 && static_cast<int>(bodies.size()) > answeredEntries) return {};
            Bytes reply = beforeP;
            const Bytes p = marked('p');
            reply.insert(reply.end(), p.begin(), p.end());
            return {{reply, 0}};
        }
        return {};
    }

    // Installs this transceiver on `stream`; it must outlive the stream's use.
    void attach(MemoryStream& stream) {
        stream.setResponder([this](std::span<const std::uint8_t> written) { return answer(written); });
    }
};

}  // namespace varnek::test
