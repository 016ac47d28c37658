/*
 * Gives each analysis test a new database in a temporary directory, plus helpers that write
 * arrester rows and LCDATA, TOTALLEAKAGE and SURGE2 readings straight into the tables with SQL.
 * arrester() builds a record at a station, position and phase with a fixed serial and a fixed
 * update time, and addArrester stores it through ArresterTable. Each add* reading helper prepares
 * one INSERT, binds its values to the numbered parameters and runs it, so tests can set any date
 * or value without going through the saving code.
 */
#pragma once

#include "SensorRecord.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/Records.h"
#include "evaluation/Waveforms.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace varnek::analysis::testing {

// Update time that every arrester() record gets; tests that need readings hidden by an update time
// set their own.
inline const QDateTime kUpdated(QDate(2024, 5, 1), QTime(12, 0, 0));

// Builds a time in May 2024; day must be 1 to 31, or QDate gives an invalid date.
inline QDateTime at(int day, int hour = 9, int minute = 0, int second = 0) {
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second));
}

inline db::ArresterRecord arrester(std::int64_t id, const QString& station = QStringLiteral("AB"),
                                   const QString& pos = QStringLiteral("T1"), const QString& phase = QStringLiteral("R")) {
    return varnek::test::SensorRecord(id).at(station, pos, phase).arresterSerial(QStringLiteral("A-77")).updated(kUpdated);
}

// Rows go straight into the tables, as the saving code would leave them.
class AnalysisTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // dir is declared before db, so it is built first and its path exists when the database file
    // is opened there; swapping the two members would open the database under an unbuilt
    // QTemporaryDir.
    std::unique_ptr<db::Database> db = db::Database::open(dir.filePath(QStringLiteral("lcmdata")));

    // A short-lived ArresterTable over the shared database is built for each insert.
    void addArrester(const db::ArresterRecord& r) const { db::ArresterTable(*db).insert(r); }

    void addResistive(std::int64_t id, const QDateTime& when, double res, double std, double rec,
                      const QString& note = {}, const QByteArray& blob = QByteArray(400, '\0'), int temp = 21,
                      int voltage = 130) const {
        db::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, "
            "Measurements) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
        // Each bind returns the statement so calls chain; the indices match ?1 to ?9 in the SQL
        // text, and the defaults fill columns the tests do not read.
        s.bind(1, id).bind(2, when).bind(3, temp).bind(4, voltage).bind(5, res).bind(6, std).bind(7, rec);
        s.bind(8, note).bind(9, blob);
        s.run();
    }

    void addTotal(std::int64_t id, const QDateTime& when, double tot, const QString& note = {}, int temp = 19) const {
        db::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent, Note) VALUES (?1, ?2, ?3, ?4, ?5)"));
        s.bind(1, id).bind(2, when).bind(3, temp).bind(4, tot).bind(5, note);
        s.run();
    }

    // seqNr is stored exactly as given; tests give each surge of one arrester its own number.
    void addSurge(std::int64_t id, const QDateTime& when, int ampere, int seqNr) const {
        db::Statement s = db->prepare(
            QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) VALUES (?1, ?2, ?3, ?4)"));
        s.bind(1, id).bind(2, when).bind(3, ampere).bind(4, seqNr);
        s.run();
    }
};

}  // namespace varnek::analysis::testing
