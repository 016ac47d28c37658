#pragma once

#include "db/Readings.h"
#include "db/Records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace varnek::db {
class Database;
}

namespace varnek::analysis {

// One saved resistive and total leakage reading as the history lists it.
using ResistiveRow = db::ResistiveHistoryRow;
using TotalRow = db::TotalHistoryRow;

// The shown history of a sensor: its readings strictly later than `updated` (the arrester
// record's UPDATED), oldest first. Readings at exactly `updated` or before are left out, so
// changing a registered sensor hides its older readings.
std::vector<ResistiveRow> loadResistiveHistory(const db::Database& db, std::int64_t arrester,
                                               const QDateTime& updated);
std::vector<TotalRow> loadTotalHistory(const db::Database& db, std::int64_t arrester, const QDateTime& updated);

// The Measurements blob of one saved reading; empty when there is none.
QByteArray loadMeasurements(const db::Database& db, std::int64_t arrester, const QString& myDate);

// The full records, as the reports take them. The resistive record comes without its blob
// unless `measurements` is given.
db::LCDataRecord toRecord(const ResistiveRow& row, const QByteArray& measurements = {});
db::TotalLeakageRecord toRecord(const TotalRow& row);

// The fields of each table in their stored order, the blob left out (for listings).
QStringList resistiveListingFields();
QStringList totalListingFields();

}  // namespace varnek::analysis
