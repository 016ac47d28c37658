/*
 * Copies the pending surges of one receive row into the stored surges inside one transaction: the
 * list is walked forwards, then backwards, each walk stopping at the first surge whose sequence
 * number and date are already stored; then the arrester's bookmark is set to the list's last
 * element.
 */
#include "evaluation/SurgeSaving.h"

#include "db/Surges.h"

#include <vector>

namespace varnek {

using db::PendingSurge;
using db::SurgeKeys;

int saveSurges(const db::Database& db, std::int64_t serial, int receiveNo) {
    db::Transaction transaction(db);
    const db::Surges surges(db);
    const std::vector<PendingSurge> pending = surges.pending(serial, receiveNo);
    if (pending.empty()) return 0;

    int stored = 0;
    // Each pass tests against the stored surges as they were when it began.
    SurgeKeys known = surges.savedKeys(serial);
    for (const PendingSurge& s : pending) {
        if (known.contains({s.seqNr, s.myDate})) break;
        surges.add(serial, s);
        ++stored;
    }

    // The keys are read again so that the backward walk stops at surges the forward walk has just
    // added. When the forward walk stored every surge, pending.back() is now known and the
    // backward walk adds none.
    known = surges.savedKeys(serial);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (known.contains({it->seqNr, it->myDate})) break;
        surges.add(serial, *it);
        ++stored;
    }

    surges.rememberLast(serial, pending.back());
    transaction.commit();
    return stored;
}

}  // namespace varnek
