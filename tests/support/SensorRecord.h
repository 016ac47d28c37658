#pragma once

// One builder for the registered sensors of every test: the fields a test does not name take
// the values of a plain three-phase 132 kV arrester of type VX-24 at 50 Hz, and the station
// identification is composed from station, position and phase as the program composes it, so a
// test that moves a sensor to another station cannot leave a stale STAPOSPHA behind.
//
//   db::ArresterRecord r = varnek::test::SensorRecord(10500001).at("AB", "T1", "R").ratedVoltage(96);

#include "db/Records.h"
#include "db/StaPosPha.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace varnek::test {

class SensorRecord {
public:
    explicit SensorRecord(std::int64_t id) {
        r_.id = id;
        r_.type = QStringLiteral("VX-24");
        r_.mode = 3;
        r_.frequency = 50;
        r_.sysVoltage = 132;
        r_.ratVoltage = 120;
        r_.updated = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        at(QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("R"));
    }

    SensorRecord& at(const QString& station, const QString& pos, const QString& phase) {
        r_.station = station;
        r_.pos = pos;
        r_.phase = phase;
        r_.staPosPha = db::composeStaPosPha(station, pos, phase);
        return *this;
    }
    SensorRecord& type(const QString& type) {
        r_.type = type;
        return *this;
    }
    SensorRecord& phases(int mode) {
        r_.mode = mode;
        return *this;
    }
    SensorRecord& frequency(int hz) {
        r_.frequency = hz;
        return *this;
    }
    SensorRecord& systemVoltage(double kv) {
        r_.sysVoltage = kv;
        return *this;
    }
    SensorRecord& ratedVoltage(double kv) {
        r_.ratVoltage = kv;
        return *this;
    }
    SensorRecord& operatingVoltage(double kv) {
        r_.opVoltage = kv;
        return *this;
    }
    SensorRecord& arresterSerial(const QString& aId) {
        r_.aId = aId;
        return *this;
    }
    SensorRecord& updated(const QDateTime& when) {
        r_.updated = when;
        return *this;
    }

    const db::ArresterRecord& record() const { return r_; }
    operator db::ArresterRecord() const { return r_; }  // NOLINT: reads as the record it builds

private:
    db::ArresterRecord r_;
};

}  // namespace varnek::test
