#pragma once

#include "base/Clock.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace varnek::db {

// What one direction of a sync moved.
struct SyncCounts {
    std::int64_t sensors = 0;  // registrations written (changed, added or unregistered)
    std::int64_t resistive = 0;
    std::int64_t total = 0;
    std::int64_t surges = 0;
};

struct SyncReport {
    QString server;  // how the server was named
    SyncCounts pushed;
    SyncCounts pulled;
    QStringList conflicts;  // one line each
    // "pushed: …", "pulled: …", then the conflicts.
    QStringList lines() const;
};

// Reports the step a sync is at ("pushing resistive readings") with rows done and, where known,
// the rows in all (0 when not); returning false asks the sync to stop at the next safe point.
using SyncProgress = std::function<bool(const QString& step, std::int64_t done, std::int64_t total)>;

// Thrown when the user stopped a sync; what was committed stays and the next sync goes on.
struct SyncCancelled {};

// Synchronises one data directory with a fleet server: first pushes what this PC has that the
// server lacks, then pulls what other PCs pushed.
//
//   Readings and surges are facts, identified by sensor and MyDate (surges also by SeqNr): added
//   where missing, never changed or removed; one that differs on the two sides is a conflict, and
//   each side keeps its own.
//   Registrations travel whole with their UPDATED. A record changed on one side since the two last
//   agreed is taken by the other; changed on both, the later UPDATED wins on both. A sensor deleted
//   here is unregistered on the server (as the version this PC knew; a later change elsewhere
//   wins) and on the other PCs at their next sync; no measurement is deleted anywhere.
//   Surge bookmarks: per sensor the later one, by MyDate, then SeqNr.
//
// Locally the sync is a writer (the data directory's writer lock); what it pulls is checked as an
// archive's rows are and applied in one transaction with its bookmarks, so a sync cut off anywhere
// leaves both sides consistent and the next one completes the work.
class FleetSync {
public:
    // `password` is given to the server when set (asked by a window); else libpq finds it.
    FleetSync(QString lcmdataDir, QString conninfo, Clock clock, std::optional<QString> password = std::nullopt);

    // Throws ServerError (server unreachable or refusing, schema missing or newer, …), DbError (the
    // local tables, rows from the server that break the field rules) or SyncCancelled.
    SyncReport run(const SyncProgress& progress = {});

    // Rows of a fact table sent to the server in one transaction.
    static constexpr int kBatchRows = 20000;

private:
    QString dir_;
    QString conninfo_;
    Clock clock_;
    std::optional<QString> password_;
};

}  // namespace varnek::db
