/*
 * Picks, for each planned sensor, a serial number whose simulated next reading lands in the band
 * its condition calls for, then turns the choice into an arrester record. chooseSerials walks the
 * plant in order and keeps, per station, the next untried serial. For each candidate it asks the
 * simulator's generator what it would report, converts the resistive third harmonic to standard
 * conditions and divides by the type's recommended maximum. The first candidate inside the band
 * wins; if none fits, the one closest to the band's middle is kept. registration copies the plan
 * and the chosen serial into a db record.
 */
#include "SerialChooser.h"

#include "ReadingGenerator.h"
#include "SetupEntry.h"

#include "db/StaPosPha.h"

#include <cmath>
#include <map>

namespace varnek::demo {

namespace {

// Far more than needed: about one serial number in five fits a band.
constexpr int kCandidates = 4000;

// Gives generateSensor the same inputs it would get from a real setup entry; the system voltage is
// zero-padded to three digits, so 33 becomes "033".
sim::SetupEntry setupEntryFor(const PlannedSensor& plan, std::int64_t serial) {
    sim::SetupEntry e;
    e.serial = QString::number(serial);
    e.systemVoltage = QStringLiteral("%1").arg(plan.sysVoltage, 3, 10, QLatin1Char('0'));
    e.frequency = QStringLiteral("50");
    e.mode = 3;
    e.ratedVoltage = static_cast<int>(plan.ratVoltage);
    return e;
}

}  // namespace

// The three bands do not overlap, and only OverLimit lies above 1.0, so only that condition yields
// a reading over the maximum. The return after the switch is reached only for a value outside the
// enum.
Band nextReadingBand(Condition condition) {
    switch (condition) {
    case Condition::Healthy: return {0.22, 0.5};
    case Condition::Ageing: return {0.68, 0.9};
    case Condition::OverLimit: return {1.12, 1.4};
    }
    return {0.0, 0.0};
}

std::vector<InstalledSensor> chooseSerials(const std::vector<PlannedSensor>& plant,
                                           const LeakageConversion& conversion, const QDateTime& now) {
    std::vector<InstalledSensor> out;
    // emplace leaves an existing entry untouched, so only a station's first plan starts at its
    // firstSerial; later plans continue after the last serial chosen there.
    std::map<QString, std::int64_t> nextFree;  // per station
    for (const PlannedSensor& plan : plant) {
        const double recommended = conversion.recommended(plan.type);
        const Band band = nextReadingBand(plan.condition);
        const double middle = (band.low + band.high) / 2.0;
        const auto it = nextFree.emplace(plan.station, plan.firstSerial).first;

        InstalledSensor best;
        // Starting at infinity makes the first candidate always better, so best is always filled.
        double bestMiss = INFINITY;
        for (int i = 0; i < kCandidates; ++i) {
            const std::int64_t serial = it->second + i;
            const sim::SensorSpec next = sim::generateSensor(setupEntryFor(plan, serial), 0, now);
            const LeakageConversion::Conditions c{plan.type, plan.ratVoltage, 3, next.temperature, next.voltage};
            const double stdCond = conversion.standardCurrent(c, *next.current.resistiveThird * 1000.0);
            const double fraction = stdCond / recommended;
            // Zero inside the band, otherwise the distance to its middle. Healthy: band 0.22 to
            // 0.5, middle 0.36; a fraction of 0.6 misses by 0.24, while 0.3 misses by 0 and ends
            // the search.
            const double miss = fraction < band.low || fraction > band.high ? std::abs(fraction - middle) : 0.0;
            if (miss < bestMiss) {
                bestMiss = miss;
                best = InstalledSensor{plan, serial, recommended, next, stdCond};
            }
            if (miss == 0.0) break;
        }
        // Serials within a station strictly increase; candidates skipped before the chosen one are
        // never tried again.
        it->second = best.serial + 1;
        out.push_back(best);
    }
    return out;
}

db::ArresterRecord registration(const InstalledSensor& s, const QDateTime& updated) {
    db::ArresterRecord r;
    r.id = s.serial;
    r.station = s.plan.station;
    r.pos = s.plan.pos;
    r.phase = s.plan.phase;
    r.staPosPha = db::composeStaPosPha(r.station, r.pos, r.phase);
    r.type = s.plan.type;
    r.mode = 3;
    r.frequency = 50;
    r.sysVoltage = s.plan.sysVoltage;
    r.ratVoltage = s.plan.ratVoltage;
    r.opVoltage = s.plan.opVoltage;
    r.aId = s.plan.arresterSerial;
    r.updated = updated;
    return r;
}

}  // namespace varnek::demo
