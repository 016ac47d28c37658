#pragma once

#include "admin/ArchiveResult.h"
#include "admin/SensorRecordRules.h"
#include "admin/ArchiveProgress.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace varnek {
class Prompter;
}

namespace varnek::admin {

// "Compact database": every table that holds measurements rewritten in order, its indexes packed.
// A database that grew campaign by campaign has each sensor's history scattered over its files;
// read cold, the fleet evaluation then reads three times as much as it needs.
//
// A writer like merge: the directory's writer lock for its whole length. The compact copies are
// made beside the tables while these stay as they are; only complete copies replace them, in one
// swap that a killed process leaves undone (as an import's). Stopped before that (`stop`), the
// database stays as it was. The replaced files are removed once the swap has finished.
class CompactOperation {
public:
    CompactOperation(QString lcmdataDir, Clock clock) : lcmdataDir_(std::move(lcmdataDir)), clock_(std::move(clock)) {}

    struct Sizes {
        std::int64_t before = 0;  // bytes of the table files
        std::int64_t after = 0;
    };

    // Asks first. `releaseDatabase` as for an import. Cancelled when the user declined or `stop`
    // was set before the swap.
    ArchiveResult run(Prompter& prompter, const ArchiveProgress& progress = {}, const std::function<void()>& releaseDatabase = {},
                      const std::atomic<bool>* stop = nullptr);
    const Sizes& sizes() const { return sizes_; }

    static QString question();

private:
    std::int64_t tableBytes() const;

    QString lcmdataDir_;
    Clock clock_;
    Sizes sizes_;
};

}  // namespace varnek::admin
