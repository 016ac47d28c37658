#pragma once

// How the frames of one answer leave: which bytes go in one write and how long to wait before
// each write. The line-level faults live here:
//   garbage   noise bytes before every frame; never STX, ETX, DLE, '*' or '!', so the PC's
//             readers drop them instead of mistaking them for a frame boundary
//   coalesce  all frames of one answer in a single write
//   split     every write cut into pieces of splitBytes, splitDelayMs apart

#include "SimFaults.h"
#include "transceiver/Frames.h"

#include <vector>

namespace varnek::sim {

struct WireChunk {
    Bytes bytes;
    int delayBeforeMs = 0;
};

// `garbageSeed` varies the noise from answer to answer.
std::vector<WireChunk> planWrites(const std::vector<Bytes>& frames, const SimFaults& faults, unsigned garbageSeed = 0);

Bytes garbage(int count, unsigned seed);

}  // namespace varnek::sim
