/*
 * Test fixture that opens a measurement database in its own temporary directory and registers
 * arresters through addSensor and addLastSurge, which tests may call again to add more. The member
 * order matters: dir is declared before database, so it is constructed first and destroyed last,
 * and it exists while the database is open.
 */
#pragma once

// A measurement database in a temporary directory with a few registered sensors:
//   station "AB":      T1 R 10500001, T1 S 10500002, T1 T 10500003, T2 R 10500004
//   station "O'Hara":  L1 S 10500005 (single-phase, with a last surge)
// and room to add more.

#include "SensorRecord.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/StaPosPha.h"

#include <QTemporaryDir>

#include <memory>

namespace varnek::test {

struct SetupFixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;

    SetupFixture() {
        // The database must be open before the first addSensor, because both helpers write through
        // it.
        database = db::Database::open(dir.filePath(QStringLiteral("lcmdata")));
        addSensor(10500001, "AB", "T1", "R");
        addSensor(10500002, "AB", "T1", "S");
        addSensor(10500003, "AB", "T1", "T");
        addSensor(10500004, "AB", "T2", "R");
        // This arrester is single-phase (mode 1), with 24 kV system voltage and 21 kV rated
        // voltage, so it shows how non-default values appear in an entry.
        addSensor(10500005, "O'Hara", "L1", "S", 1, 24, 21);
        addLastSurge(10500005, QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)), 77);
    }

    QString lcmdataDir() const { return dir.filePath(QStringLiteral("lcmdata")); }

    // The type and serial are built from the arguments: ratVoltage 120 gives "PEX-120", and id
    // 10500001 gives "A-10500001".
    db::ArresterRecord addSensor(std::int64_t id, const char* station, const char* pos, const char* phase,
                                 int mode = 3, double sysVoltage = 132, double ratVoltage = 120) const {
        const db::ArresterRecord r = varnek::test::SensorRecord(id)
                                         .at(QString::fromUtf8(station), QString::fromUtf8(pos), QString::fromUtf8(phase))
                                         .type(QStringLiteral("PEX-%1").arg(ratVoltage))
                                         .phases(mode)
                                         .systemVoltage(sysVoltage)
                                         .ratedVoltage(ratVoltage)
                                         .arresterSerial(QStringLiteral("A-%1").arg(id));
        db::ArresterTable(*database).insert(r);
        return r;
    }

    void addLastSurge(std::int64_t id, const QDateTime& when, int seqNr) const {
        // The surge row is inserted straight into SURGE2LAST with bound parameters, bypassing any
        // table class.
        db::Statement s =
            database->prepare(QStringLiteral("INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (?1, ?2, ?3)"));
        s.bind(1, id).bind(2, when).bind(3, seqNr);
        s.run();
    }
};

}  // namespace varnek::test
