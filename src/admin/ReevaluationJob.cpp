/*
 * Runs the re-evaluation engine for the window's worker: dryRun and apply share run, which opens
 * the maker data and the database, lets the engine walk the readings with a scaled progress and
 * the stop flag, and packs summary, backups and outcome into a Result. A dry run also gathers each
 * change into a fleet and compares the fleet statuses afterwards.
 */
#include "admin/ReevaluationJob.h"

#include "analysis/ReadingProvenance.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/MakerDataVersion.h"
#include "db/ManufacturerData.h"

namespace varnek::admin {

namespace {

// The share of the bar the readings take in a dry run; the two fleet judgements take the rest.
constexpr double kReadingsShare = 0.9;

}  // namespace

ReevaluationJob::Result ReevaluationJob::dryRun(const Reevaluation::Options& options, const Progress& progress,
                                                const std::atomic<bool>* stop) const {
    return run(false, options, progress, stop);
}

ReevaluationJob::Result ReevaluationJob::apply(const Reevaluation::Options& options, const Progress& progress,
                                               const std::atomic<bool>* stop) const {
    return run(true, options, progress, stop);
}

ReevaluationJob::Result ReevaluationJob::run(bool apply, const Reevaluation::Options& options, const Progress& progress,
                                             const std::atomic<bool>* stop) const {
    Result result;
    try {
        const auto data = db::ManufacturerData::open(input_.manufacturerFile, input_.password);
        const auto db = db::Database::open(input_.lcmdataDir);
        Reevaluation reevaluation(*db, *data, input_.clock);
        result.current = db::MakerDataVersion::shortName(reevaluation.current().fingerprint);
        analysis::ReevaluatedFleet fleet;
        // Only a dry run gathers changes; an apply leaves the fleet empty and never compares it.
        const auto collect = [&](const Reevaluation::Change& c) {
            if (!apply) fleet.add(c.serial, c.myDate, c.newStdCond, c.newRecommended);
        };
        const auto scaled = [&](double f) {
            // In a dry run the readings fill 90% of the bar, so half the readings shows 0.45; the
            // final call sets 1.
            if (progress) progress(apply ? f : f * kReadingsShare);
        };
        const Reevaluation::Outcome outcome = apply ? reevaluation.apply(options, collect, {}, scaled, stop)
                                                    : reevaluation.dryRun(options, collect, {}, scaled, stop);
        // Taken before the cancel check, so a stopped run still reports what it got through.
        result.summary = reevaluation.summary();
        result.backups = reevaluation.backups();
        // A stop set after the engine returned still makes the result Cancelled and skips the
        // fleet comparison.
        if (outcome == Reevaluation::Outcome::Cancelled || (stop && stop->load())) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
        if (!apply && fleet.available()) {
            result.fleet = fleet.compare(*db, input_.clock().date(), input_.fleet);
            result.fleetCompared = true;
        }
        if (progress) progress(1.0);
        result.outcome = Outcome::Done;
    } catch (const db::DbError& e) {
        // A DbError from opening either file or from the engine ends the run as Failed with its
        // text.
        result.outcome = Outcome::Failed;
        result.error = e.text();
    }
    return result;
}

int ReevaluationJob::sensorsOnSupersededData(const db::Database& db, const db::ManufacturerData& data) {
    const analysis::ReadingProvenance provenance(db, db::MakerDataVersion::of(data));
    return static_cast<int>(provenance.supersededSensors(false).size());
}

}  // namespace varnek::admin
