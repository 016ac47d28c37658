/*
 * Shared setup for the admin tests. It has fixed clock values, a stored-sensor record factory,
 * input sets that either pass every check or mirror a stored record, and a test base. That base
 * opens a fresh database in a temporary folder and binds a table and record rules to it.
 */
#pragma once

#include "admin/AdminTexts.h"
#include "admin/SensorRecordRules.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace varnek::admin::testing {

// kNowToSecond is kNow with its 750 ms dropped. kEarlier lies before both and is the update time
// of every record sensor() makes.
inline const QDateTime kNow(QDate(2026, 4, 2), QTime(9, 15, 30, 750));
inline const QDateTime kNowToSecond(QDate(2026, 4, 2), QTime(9, 15, 30));
inline const QDateTime kEarlier(QDate(2025, 1, 10), QTime(8, 0, 0));

inline db::ArresterRecord sensor(std::int64_t id, const QString& station = QStringLiteral("AB"),
                                 const QString& pos = QStringLiteral("T1"), const QString& phase = QStringLiteral("R")) {
    db::ArresterRecord r;
    r.id = id;
    r.station = station;
    r.pos = pos;
    r.phase = phase;
    // staPosPha stays this fixed text whatever station, pos and phase are passed; opVoltage is
    // left unset.
    r.staPosPha = QStringLiteral("AB__T1__R__");
    r.type = QStringLiteral("VX-24");
    r.mode = 3;
    r.frequency = 50;
    r.sysVoltage = 132;
    r.ratVoltage = 120;
    r.aId = QStringLiteral("A-77");
    r.updated = kEarlier;
    return r;
}

// Inputs that pass every check for a new sensor 10200001 at AB/T1/R.
inline SensorInputs completeInputs() {
    SensorInputs in;
    in.station = QStringLiteral("AB");
    in.pos = QStringLiteral("T1");
    in.phase = QStringLiteral("R");
    in.type = QStringLiteral("VX-24");
    in.serial = QStringLiteral("10200001");
    in.sysVoltage = QStringLiteral("132");
    in.ratVoltage = QStringLiteral("120");
    in.phases = 3;
    in.frequency = 50;
    return in;
}

// The inputs as the window shows a stored sensor.
inline SensorInputs inputsShowing(const db::ArresterRecord& r) {
    SensorInputs in;
    in.station = r.station;
    in.pos = r.pos;
    in.phase = r.phase;
    in.type = r.type;
    // The serial field shows the record id, so 10200001 shows as "10200001". A record with no
    // operating voltage shows an empty field.
    in.serial = QString::number(r.id);
    in.sysVoltage = QString::number(r.sysVoltage);
    in.ratVoltage = QString::number(r.ratVoltage);
    in.arresterSerial = r.aId;
    in.opVoltage = r.opVoltage ? QString::number(*r.opVoltage) : QString();
    in.phases = r.mode;
    in.frequency = r.frequency;
    return in;
}

// Members initialise in declaration order: the folder must exist before the database file is
// opened in it, and table and rules need *db. The rules' clock always returns kNow.
class AdminTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db = db::Database::open(dir.filePath(QStringLiteral("lcmdata")));
    db::ArresterTable table{*db};
    SensorRecordRules rules{*db, [] { return kNow; }};

    // Collects the text of each question the prompter was asked, in the order asked.
    std::vector<QString> texts(const ScriptedPrompter& p) const {
        std::vector<QString> out;
        for (const auto& a : p.asked()) out.push_back(a.text);
        return out;
    }
};

}  // namespace varnek::admin::testing
