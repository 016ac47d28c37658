/*
 * Turns the frames of one answer into timed writes carrying the line faults: optional noise before
 * each frame, frames merged into one write, and writes cut into delayed pieces.
 */
#include "WirePlan.h"

namespace varnek::sim {

// Cycles through the 16-entry table from (seed * 7) mod 16. For example, seed 1 starts at index 7
// and wraps to 0 after index 15; count 0 gives no bytes.
Bytes garbage(int count, unsigned seed) {
    static constexpr std::uint8_t noise[] = {0x55, 0xAA, 0x00, 0xFF, 0x7E, 0x11, 0x80, 0x20,
                                             0x13, 0xC3, 0x01, 0x47, 0x4B, 0x04, 0xE5, 0x3C};
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(noise[(seed * 7 + static_cast<unsigned>(i)) % sizeof noise]);
    return out;
}

std::vector<WireChunk> planWrites(const std::vector<Bytes>& frames, const SimFaults& faults, unsigned seed) {
    std::vector<Bytes> writes;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Each frame gets seed + i, so two frames of one answer get different noise.
        Bytes w = garbage(faults.garbageBytes, seed + static_cast<unsigned>(i));
        w.insert(w.end(), frames[i].begin(), frames[i].end());
        // With coalescing on, the first frame opens a write and every later frame is appended to
        // it.
        if (faults.coalesce && !writes.empty()) writes.back().insert(writes.back().end(), w.begin(), w.end());
        else writes.push_back(std::move(w));
    }
    std::vector<WireChunk> chunks;
    for (const Bytes& w : writes) {
        // A split size of zero or less keeps each write whole, with no delay.
        if (faults.splitBytes <= 0) {
            chunks.push_back({w, 0});
            continue;
        }
        const std::size_t piece = static_cast<std::size_t>(faults.splitBytes);
        // For example, a 10-byte write with splitBytes 4 gives pieces of 4, 4 and 2 bytes, delayed
        // 0, splitDelayMs and splitDelayMs. An empty write gives no chunk.
        for (std::size_t at = 0; at < w.size(); at += piece) {
            const std::size_t end = std::min(w.size(), at + piece);
            chunks.push_back({Bytes(w.begin() + static_cast<std::ptrdiff_t>(at), w.begin() + static_cast<std::ptrdiff_t>(end)),
                              at == 0 ? 0 : faults.splitDelayMs});
        }
    }
    return chunks;
}

}  // namespace varnek::sim
