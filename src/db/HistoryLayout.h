#pragma once

#include "db/Schema.h"

#include <optional>

namespace varnek::db {

class Database;

// How a history index lies in its file. A table grown campaign by campaign with its indexes in
// place gets every campaign's entries inserted between the earlier ones of each sensor, so the
// index's pages end up in no order on disk and a cold read of a sensor's history jumps about the
// file; a compacted table has them one after the other.
namespace HistoryLayout {

// Of the first leaf pages of the history index of `table` (LCData or TotalLeakage), in key order:
// the share that lies shortly after the one before it in the file (within 128 KB). Nothing when the index is too
// small for its order to matter. Reads a few megabytes at most.
std::optional<double> inOrderShare(const Database& db, Table table);

// Whether the resistive or total history is scattered enough that compacting pays.
bool scattered(const Database& db);

}  // namespace HistoryLayout

}  // namespace varnek::db
