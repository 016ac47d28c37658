#pragma once

#include "db/Database.h"
#include "evaluation/EvaluationContext.h"

#include <cstdint>
#include <optional>
#include <span>

namespace varnek {

// What the PC does with one surge block of a sensor (layout in SurgeBlock.h): it decides
// whether the sensor's surge data ends here and stores the block's surges in SURGE2TEMP.
//
// The sensor's data ends with an empty block, with the block that arrives after 64 '+' requests
// (not decoded), or with a record whose checksum is wrong (the rest of the block is dropped).
// Records with an impossible date, a date after `clock()`, or a class outside 1..5 are left out;
// a surge that this receive row already holds (same arrester, SeqNr and ReceiveNo) is not stored
// again.
struct SurgeBlockInput {
    std::span<const std::uint8_t> data;  // the record data D[0]...
    int blockCount = 0;                  // 0 for the '?' block, +1 for every '+' block
    int receiveNo = 0;                   // grid row of the sensor
    // The sensor's serial number from its grid row; nothing when the row has none that is a
    // number, and then nothing can be stored.
    std::optional<std::int64_t> serial;
};

struct SurgeBlockResult {
    bool sensorDone = false;  // answer 'N' and close the row; else answer '+'
    // Only when sensorDone: the row's surge column reads "OK" (surges came) or "NONE".
    bool hadSurges = false;
    int stored = 0;   // rows added to SURGE2TEMP
    int skipped = 0;  // decoded records left out (bad date, future, class, duplicate, no serial)
};

class SurgeDownload {
public:
    SurgeDownload(const db::Database& db, Clock clock) : db_(db), clock_(std::move(clock)) {}

    SurgeBlockResult handleBlock(const SurgeBlockInput& block) const;

private:
    // False when the record was left out.
    bool store(const SurgeBlockInput& block, int index, std::span<const std::uint8_t> record) const;

    const db::Database& db_;
    Clock clock_;
};

}  // namespace varnek
