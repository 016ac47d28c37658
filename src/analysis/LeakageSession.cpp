/*
 * Holds the sensor chosen in the leakage window, with its readings shown after the arrester's
 * UPDATED. choose finds the sensor and loads both histories. It asks the lookup for the
 * recommended maximum and reads the current maker data version, then builds one provenance text
 * per resistive reading. The other methods read that state: counts, date texts, a reading's blob
 * on demand, and the report input. The free functions build lookups that open the maker file on
 * every call; the settings pointer they capture has to outlive them.
 */
#include "analysis/LeakageSession.h"

#include "analysis/ReadingProvenance.h"

#include "base/ProgramSettings.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/ManufacturerData.h"
#include "reports/ReportFormat.h"

#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>

namespace varnek::analysis {

RecommendedLookup manufacturerLookup(const QString& manufacturerFile, const ProgramSettings* settings) {
    // The lambda keeps the pointer, not a copy of the settings.
    return [manufacturerFile, settings](const QString& type) -> std::optional<double> {
        // Opened for the one lookup and closed again; the derived key is kept by the process,
        // so only the first opening pays for it.
        const auto data = settings ? db::ManufacturerData::open(manufacturerFile, *settings)
                                   : db::ManufacturerData::open(manufacturerFile, QString());
        const auto row = data->findType(type);
        if (!row) return std::nullopt;
        return row->recommended();
    };
}

void prepareManufacturerKey(const QString& manufacturerFile, const ProgramSettings* settings) {
    // The settings belong to the window's thread: the password is read here.
    const QString password = settings ? settings->value(ProgramSettings::kManufacturerPassword).toString() : QString();
    // Without a password or the file there is no key to derive.
    if (password.isEmpty() || !QFileInfo::exists(manufacturerFile)) return;
    // The application waits for the global pool when it ends, so a derivation still running at
    // exit finishes before the key cache goes away.
    QThreadPool::globalInstance()->start([manufacturerFile, password] {
        // Any failure is swallowed here, since the background start has nowhere to report it.
        try {
            (void)db::ManufacturerData::open(manufacturerFile, password);
        } catch (...) {
            // The lookup opens the file again and reports what is wrong with it.
        }
    });
}

std::function<std::optional<db::MakerDataVersion>()> makerDataVersionOf(const QString& manufacturerFile,
                                                                          const ProgramSettings* settings) {
    return [manufacturerFile, settings]() -> std::optional<db::MakerDataVersion> {
        const auto data = settings ? db::ManufacturerData::open(manufacturerFile, *settings)
                                   : db::ManufacturerData::open(manufacturerFile, QString());
        return db::MakerDataVersion::of(*data);
    };
}

LeakageSession::LeakageSession(const db::Database& db, RecommendedLookup recommended)
    : db_(db), recommended_(std::move(recommended)) {}

bool LeakageSession::choose(const QString& station, const QString& pos, const QString& phase) {
    auto found = db::ArresterTable(db_).findByStationPosPhase(station, pos, phase);
    // An unknown position returns false and leaves the previous sensor, rows and limit as they
    // were.
    if (!found) return false;
    auto resistive = loadResistiveHistory(db_, found->id, found->updated);
    auto total = loadTotalHistory(db_, found->id, found->updated);

    // The limit stays 1 when there is no lookup, no value or an error, and a value of 0 is
    // replaced by 1, so maxRecommended_ is never zero.
    float limit = 1.0F;
    lookupError_.clear();
    if (recommended_) {
        try {
            if (const auto value = recommended_(found->type)) {
                limit = static_cast<float>(*value);
                if (limit == 0.0F) limit = 1.0F;
            }
        } catch (const db::DbError& e) {
            // A failed lookup is kept as text and the sensor is still chosen, with the limit of 1.
            lookupError_ = e.text();
        }
    }
    std::optional<db::MakerDataVersion> current;
    if (currentMakerData_) {
        try {
            current = currentMakerData_();
        } catch (const db::DbError& e) {
            // An error from the lookup above takes precedence over this one.
            if (lookupError_.isEmpty()) lookupError_ = e.text();
        }
    }
    ReadingProvenance sources(db_, current);
    sources.loadSensor(found->id, found->type);
    provenance_.clear();
    provenance_.reserve(resistive.size());
    // provenance_ has one entry per resistive row, at the same index.
    for (const ResistiveRow& r : resistive) provenance_.push_back(sources.text(r.myDate));
    // The state is replaced only here, after every load and lookup has been done.
    arrester_ = std::move(found);
    resistive_ = std::move(resistive);
    total_ = std::move(total);
    maxRecommended_ = limit;
    return true;
}

QString LeakageSession::sensorId() const { return arrester_ ? QString::number(arrester_->id) : QString(); }

int LeakageSession::rowCount(LeakageMode mode) const {
    return static_cast<int>(mode == LeakageMode::Resistive ? resistive_.size() : total_.size());
}

QString LeakageSession::dateText(LeakageMode mode, int row) const {
    // A row out of range gives an empty text.
    if (row < 0 || row >= rowCount(mode)) return {};
    const QString& stored = mode == LeakageMode::Resistive ? resistive_[static_cast<std::size_t>(row)].myDate
                                                           : total_[static_cast<std::size_t>(row)].myDate;
    return reports::dateTimeText(db::fromDbText(stored));
}

db::LCDataRecord LeakageSession::measurement(int row) const {
    // at() throws for a row out of range; the blob is read from the database on each call.
    const ResistiveRow& r = resistive_.at(static_cast<std::size_t>(row));
    return toRecord(r, loadMeasurements(db_, r.arrester, r.myDate));
}

reports::LeakageReportInput LeakageSession::reportInput(LeakageMode mode, int currentRow, bool withWaveforms) const {
    reports::LeakageReportInput input;
    input.arrester = arrester_;
    input.resistive = mode == LeakageMode::Resistive;
    input.resistiveRows.reserve(resistive_.size());
    for (const ResistiveRow& r : resistive_) input.resistiveRows.push_back(toRecord(r));
    input.totalRows.reserve(total_.size());
    for (const TotalRow& r : total_) input.totalRows.push_back(toRecord(r));
    // Clamped into the rows. For example, with 5 rows a currentRow of 9 becomes 4, and with no
    // rows it is 0.
    input.currentRow = resistive_.empty() ? 0 : std::clamp(currentRow, 0, static_cast<int>(resistive_.size()) - 1);
    // Only the current row carries its blob; the others stay without it.
    if (withWaveforms && !resistive_.empty())
        input.resistiveRows[static_cast<std::size_t>(input.currentRow)] = measurement(input.currentRow);
    return input;
}

}  // namespace varnek::analysis
