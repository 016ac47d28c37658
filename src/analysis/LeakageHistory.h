#pragma once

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

// One saved resistive reading as the history lists it. The time stamp stays in its stored text
// form and the waveform blob stays in the table: a long history is listed quickly, and only the
// rows on screen turn their dates into text.
struct ResistiveRow {
    std::int64_t arrester = 0;
    QString myDate;  // "yyyy-MM-dd HH:mm:ss", as stored
    int temp = 0;
    int voltage = 0;
    double resCurrent = 0;
    double stdCond = 0;
    double recommended = 0;
    QString note;
};

// One saved total leakage reading as the history lists it.
struct TotalRow {
    std::int64_t arrester = 0;
    QString myDate;
    int temp = 0;
    double totCurrent = 0;
    QString note;
};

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
