#pragma once

#include "db/Records.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace varnek::db {

class Database;

// The two readings a sensor sends per visit, each with a table of its own (LCDATA and
// TOTALLEAKAGE) and a temporary table for the receive session (LCDATATEMP, TOTALLEAKAGETEMP).
enum class ReadingKind { Resistive, Total };

// One saved resistive reading as a history lists it. The time stamp stays in its stored text
// form and the waveform blob stays in the table: a long history is listed quickly, and only the
// rows on screen turn their dates into text.
struct ResistiveHistoryRow {
    std::int64_t arrester = 0;
    QString myDate;  // "yyyy-MM-dd HH:mm:ss", as stored
    int temp = 0;
    int voltage = 0;
    double resCurrent = 0;
    double stdCond = 0;
    double recommended = 0;
    QString note;
};

// One saved total leakage reading as a history lists it.
struct TotalHistoryRow {
    std::int64_t arrester = 0;
    QString myDate;
    int temp = 0;
    double totCurrent = 0;
    QString note;
};

// The saved readings, LCDATA and TOTALLEAKAGE.
class Readings {
public:
    explicit Readings(const Database& db) : db_(db) {}

    // A sensor's readings strictly later than `after` (its UPDATED; an invalid time hides
    // nothing), oldest first.
    std::vector<ResistiveHistoryRow> resistiveAfterUpdated(std::int64_t serial, const QDateTime& after) const;
    std::vector<TotalHistoryRow> totalAfterUpdated(std::int64_t serial, const QDateTime& after) const;
    // The Measurements blob of one saved resistive reading; empty when there is none.
    QByteArray measurements(std::int64_t serial, const QString& myDate) const;
    // Whether a reading of the sensor at `myDate` (as stored) is saved already.
    bool contains(ReadingKind kind, std::int64_t serial, const QString& myDate) const;
    // Every saved reading of the sensor, both kinds.
    void removeSensor(std::int64_t serial) const;

private:
    const Database& db_;
};

// A temporary reading waiting to be saved.
struct PendingReading {
    std::int64_t rowid = 0;
    QString myDate;  // as stored
};

// The readings of the current receive session, LCDATATEMP and TOTALLEAKAGETEMP, each under the
// receive number (TempID) of its grid row.
class TemporaryReadings {
public:
    explicit TemporaryReadings(const Database& db) : db_(db) {}

    void addResistive(const LCDataTempRecord& record) const;
    void addTotal(const TotalLeakageTempRecord& record) const;
    // Deletes the readings of one kind received under `receiveNo`.
    void dropRowReadings(ReadingKind kind, int receiveNo) const;
    // The first reading of the sensor received under `receiveNo`, if there is one.
    std::optional<PendingReading> firstPending(ReadingKind kind, std::int64_t serial, int receiveNo) const;
    // Copies the temporary reading into its saved table with `note`, then deletes it.
    void moveToSaved(ReadingKind kind, std::int64_t rowid, const QString& note) const;

private:
    const Database& db_;
};

}  // namespace varnek::db
