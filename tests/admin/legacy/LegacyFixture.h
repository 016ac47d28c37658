#pragma once

// The earlier installation varnek-paradox-fixture wrote, a local database to take it into, and
// ways to read back what the tables hold.

#include "../xfer/TransferFixture.h"
#include "LegacyData.h"

#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/Readings.h"
#include "db/Surges.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace varnek::legacy::testing {

inline QString fixture(const QString& relative) { return QDir(QStringLiteral(VARNEK_PARADOX_FIXTURES)).filePath(relative); }

inline const QDateTime kNow(QDate(2024, 1, 31), QTime(14, 25, 1));

inline QDateTime dateTime(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Every row of a table as text, blobs in hex, sorted.
inline QStringList rows(const db::Database& db, db::Table table) {
    auto s = db.prepare(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(db::tableInfo(table).sqlName)));
    QStringList out;
    while (s.step()) {
        QStringList cells;
        for (int c = 0; c < s.columnCount(); ++c) {
            const QVariant v = s.value(c);
            cells << (v.isNull() ? QStringLiteral("NULL")
                      : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                             : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

using admin::testing::fileHashes;

// The earlier installation's sensors and measurements written through the program's own saving:
// sensors stored as the administration window stores them, readings received into the
// temporary tables and saved from there, surges saved with the last one remembered.
inline void saveLegacyContent(const db::Database& db) {
    for (const Sensor& s : sensors()) {
        db::ArresterRecord r;
        r.id = s.id;
        r.station = QString::fromUtf16(s.station);
        r.pos = QString::fromUtf16(s.pos);
        r.phase = QString::fromUtf16(s.phase);
        r.staPosPha = QString::fromUtf16(s.staPosPha);
        r.type = QString::fromUtf16(s.type);
        r.mode = s.mode;
        r.frequency = s.frequency;
        r.sysVoltage = s.sysVoltage;
        r.ratVoltage = s.ratVoltage;
        r.opVoltage = s.opVoltage;
        r.aId = s.aId ? QString::fromUtf16(s.aId) : QString();
        r.updated = dateTime(s.updated);
        db::ArresterTable(db).insert(r);
    }
    const db::TemporaryReadings temporary(db);
    int row = 0;
    for (const Resistive& r : resistive()) {
        ++row;
        temporary.addResistive({r.arrester, dateTime(r.myDate), r.temp, r.voltage, r.resCurrent, r.stdCond, r.recommended,
                                waveform(r.wave), row});
        const auto pending = temporary.firstPending(db::ReadingKind::Resistive, r.arrester, row);
        ASSERT_TRUE(pending);
        temporary.moveToSaved(db::ReadingKind::Resistive, pending->rowid, r.note ? QString::fromUtf16(r.note) : QString());
    }
    for (const Total& t : totals()) {
        ++row;
        temporary.addTotal({t.arrester, dateTime(t.myDate), t.temp, 0, t.totCurrent, row});
        const auto pending = temporary.firstPending(db::ReadingKind::Total, t.arrester, row);
        ASSERT_TRUE(pending);
        temporary.moveToSaved(db::ReadingKind::Total, pending->rowid, t.note ? QString::fromUtf16(t.note) : QString());
    }
    const db::Surges surgeTable(db);
    for (const Surge& s : surges()) surgeTable.add(s.arrester, {QString::fromLatin1(s.myDate), s.ampere, s.seqNr});
    for (const Surge& s : lastSurges()) surgeTable.rememberLast(s.arrester, {QString::fromLatin1(s.myDate), s.ampere, s.seqNr});
}

// A local database with one sensor and one reading of its own.
class LegacyTest : public ::testing::Test {
protected:
    QTemporaryDir work;
    QString localDir = work.filePath(QStringLiteral("local/lcmdata"));
    QString referenceDir = work.filePath(QStringLiteral("reference/lcmdata"));

    void SetUp() override {
        const auto db = db::Database::open(localDir);
        db::ArresterRecord r;
        r.id = 10300003;
        r.station = QStringLiteral("East");
        r.pos = QStringLiteral("T1");
        r.phase = QStringLiteral("R");
        r.staPosPha = QStringLiteral("Eas_T1__R__");
        r.type = QStringLiteral("VX-24");
        r.mode = 3;
        r.frequency = 50;
        r.sysVoltage = 132;
        r.ratVoltage = 120;
        r.updated = kNow.addYears(-3);
        db::ArresterTable(*db).insert(r);
        db::TemporaryReadings(*db).addResistive({10300003, kNow.addYears(-2), 20, 130, 40, 41, 300, waveform(99), 1});
        db::TemporaryReadings(*db).moveToSaved(db::ReadingKind::Resistive,
                                               db::TemporaryReadings(*db).firstPending(db::ReadingKind::Resistive, 10300003, 1)->rowid,
                                               QStringLiteral("local"));
    }

    std::unique_ptr<db::Database> local() const { return db::Database::open(localDir); }
    std::unique_ptr<db::Database> reference() const {
        auto db = db::Database::open(referenceDir);
        if (rows(*db, db::Table::Arrester).isEmpty()) saveLegacyContent(*db);
        return db;
    }
};

}  // namespace varnek::legacy::testing
