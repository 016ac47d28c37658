#pragma once

#include "analysis/FleetSettings.h"
#include "analysis/ReevaluatedFleet.h"
#include "base/Clock.h"
#include "evaluation/Reevaluation.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace varnek::db {
class Database;
class ManufacturerData;
}

namespace varnek::admin {

// "Re-evaluate with current maker data" of the administration window without the window: the
// dry run with what it does to the fleet statuses, and the run that applies it. Each call opens
// its own connection and the manufacturer file on the calling thread (the window's worker), and
// never lets an exception out: a failure is the result's text.
class ReevaluationJob {
public:
    struct Input {
        QString lcmdataDir;
        QString manufacturerFile;
        QString password;  // of the manufacturer file, read from the settings on the window's thread
        analysis::FleetSettings fleet;
        Clock clock;  // also gives the day the fleet is judged at
    };
    enum class Outcome { Done, Cancelled, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString error;  // Failed: what the engine or the manufacturer file says
        Reevaluation::Summary summary;
        QString current;  // the current data's short name, "3fa2c1d0"
        // The fleet's status changes; unavailable when too many readings change to hold them.
        bool fleetCompared = false;
        std::vector<analysis::ReevaluatedFleet::Shift> fleet;
        QStringList backups;  // apply: the copies of the changed files
    };
    using Progress = std::function<void(double)>;  // 0 ... 1

    explicit ReevaluationJob(Input input) : input_(std::move(input)) {}

    Result dryRun(const Reevaluation::Options& options, const Progress& progress, const std::atomic<bool>* stop) const;
    Result apply(const Reevaluation::Options& options, const Progress& progress, const std::atomic<bool>* stop) const;

    // How many sensors have a reading (shown or not) evaluated with maker data whose row of the
    // sensor's type has changed since.
    static int sensorsOnSupersededData(const db::Database& db, const db::ManufacturerData& data);

private:
    Result run(bool apply, const Reevaluation::Options& options, const Progress& progress,
               const std::atomic<bool>* stop) const;

    Input input_;
};

}  // namespace varnek::admin
