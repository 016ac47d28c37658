#pragma once

#include "analysis/LeakageHistory.h"
#include "analysis/LeakageMode.h"
#include "db/MakerDataVersion.h"
#include "db/Records.h"
#include "reports/ReportInputs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace varnek {
class ProgramSettings;
}
namespace varnek::db {
class Database;
}

namespace varnek::analysis {

// The maximum recommended resistive current of an arrester type, µA peak; nothing when the
// manufacturer data has no such type. May throw db::DbError when the data cannot be read.
using RecommendedLookup = std::function<std::optional<double>(const QString& type)>;

// Looks the type up in the manufacturer data file, opened for each lookup with the password of
// the settings.
// `settings` may be null (no password).
RecommendedLookup manufacturerLookup(const QString& manufacturerFile, const ProgramSettings* settings);

// The version of the manufacturer data file, opened with the password of the settings (which may
// be null), for LeakageSession::setCurrentMakerData.
std::function<std::optional<db::MakerDataVersion>()> makerDataVersionOf(const QString& manufacturerFile,
                                                                          const ProgramSettings* settings);

// Derives the manufacturer data's key on a pool thread, so that the first lookup of the process
// (the user's first phase choice) finds it made. Nothing happens without a password or a file;
// a file that cannot be opened is left for the lookup to report.
void prepareManufacturerKey(const QString& manufacturerFile, const ProgramSettings* settings);

// What the leakage current window knows of the chosen arrester: its record, both shown
// histories and the value of the plot's limit line. Names reach the database as bound
// parameters. The selection lists are ArresterLists.
class LeakageSession {
public:
    LeakageSession(const db::Database& db, RecommendedLookup recommended);

    // The manufacturer data in use, asked at each choice to tell a reading evaluated with them from
    // one evaluated with superseded data; without it no reading counts as current.
    using CurrentMakerData = std::function<std::optional<db::MakerDataVersion>()>;
    void setCurrentMakerData(CurrentMakerData current) { currentMakerData_ = std::move(current); }

    // A phase was chosen: finds the arrester and reads its histories of both modes and its limit
    // value. False (and nothing changed) when no arrester has that station, position and phase.
    // Throws db::DbError when the tables cannot be read; a manufacturer file that cannot be read
    // only leaves the limit at 1.0 and its error text in lookupError().
    bool choose(const QString& station, const QString& pos, const QString& phase);

    // True once an arrester has been chosen: its histories are open from then on.
    bool isOpen() const { return arrester_.has_value(); }
    const std::optional<db::ArresterRecord>& arrester() const { return arrester_; }
    // The sensor serial number of the chosen arrester as text; empty before a choice.
    QString sensorId() const;
    const std::vector<ResistiveRow>& resistive() const { return resistive_; }
    const std::vector<TotalRow>& total() const { return total_; }
    // For each resistive reading, which maker data evaluated it (ReadingProvenance's text).
    const std::vector<QString>& provenance() const { return provenance_; }
    int rowCount(LeakageMode mode) const;
    // MyDate of a row of the mode's history, as it is shown.
    QString dateText(LeakageMode mode, int row) const;
    // The plot's limit line: the type's maximum recommended value as a single-precision number,
    // 1.0 when the type is unknown or its value 0.
    float maxRecommended() const { return maxRecommended_; }
    // Text of the error met while reading the manufacturer data at the last choice; empty if none.
    const QString& lookupError() const { return lookupError_; }

    // One resistive reading with its waveform blob.
    db::LCDataRecord measurement(int row) const;
    // What the reports need: the arrester, the mode and both histories; the current row of the
    // resistive history carries its waveforms when `withWaveforms` is set.
    reports::LeakageReportInput reportInput(LeakageMode mode, int currentRow, bool withWaveforms) const;

private:
    const db::Database& db_;
    RecommendedLookup recommended_;
    std::optional<db::ArresterRecord> arrester_;
    std::vector<ResistiveRow> resistive_;
    std::vector<TotalRow> total_;
    std::vector<QString> provenance_;
    CurrentMakerData currentMakerData_;
    float maxRecommended_ = 1.0F;
    QString lookupError_;
};

}  // namespace varnek::analysis
