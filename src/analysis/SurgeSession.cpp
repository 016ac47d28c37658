/*
 * Fills a SurgeSession: selectArrester looks the arrester up, loads its surges and counts their
 * classes, and reportInput copies record, list and counters into one report input.
 */
#include "analysis/SurgeSession.h"

#include "analysis/SurgeHistory.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::analysis {

bool SurgeSession::selectArrester(const QString& station, const QString& pos, const QString& phase) {
    auto found = db::ArresterTable(db_).findByStationPosPhase(station, pos, phase);
    if (!found) return false;
    auto surges = loadSurgeHistory(db_, found->id, found->updated);
    // The classes are counted before the list is moved into surges_, and the members change only
    // after the lookup has succeeded.
    counts_ = reports::countAmplitudeClasses(surges);
    surges_ = std::move(surges);
    arrester_ = std::move(found);
    return true;
}

reports::SurgeReportInput SurgeSession::reportInput() const {
    reports::SurgeReportInput input;
    input.arrester = arrester_;
    input.surges = surges_;
    input.counts = counts_;
    return input;
}

}  // namespace varnek::analysis
