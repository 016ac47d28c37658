#pragma once

#include "db/Records.h"
#include "reports/AmplitudeClasses.h"
#include "reports/ReportInputs.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace varnek::db {
class Database;
}

namespace varnek::analysis {

// What the surge window knows of the chosen arrester: its record, its surge list (the surges
// after its UPDATED, oldest first, larger class first at equal times) and the class counters of
// that list.
class SurgeSession {
public:
    explicit SurgeSession(const db::Database& db) : db_(db) {}

    // A phase was chosen: finds the arrester, reads its surge list and counts the classes. False
    // (and nothing changed) when no arrester has that station, location and phase.
    bool selectArrester(const QString& station, const QString& pos, const QString& phase);

    bool isOpen() const { return arrester_.has_value(); }
    const std::optional<db::ArresterRecord>& arrester() const { return arrester_; }
    const std::vector<db::SurgeRecord>& surges() const { return surges_; }
    const reports::AmplitudeClassCounts& counts() const { return counts_; }
    // The five lines of the class list: each class padded with blanks, then its count.
    QStringList classLines() const { return reports::amplitudeClassLines(counts_); }

    reports::SurgeReportInput reportInput() const;

private:
    const db::Database& db_;
    std::optional<db::ArresterRecord> arrester_;
    std::vector<db::SurgeRecord> surges_;
    reports::AmplitudeClassCounts counts_;
};

}  // namespace varnek::analysis
