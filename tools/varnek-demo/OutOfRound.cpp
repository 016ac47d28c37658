/*
 * Adds the Ferndale station. It registers six VX-96 sensors at T1 and T2, then writes readings for
 * T1 only, at every campaign up to the line's last visit, through the same ReadingWriter as the
 * main history. T1 is registered the day before the first campaign and T2 a few weeks before the
 * end day, so T2 never has data.
 */
#include "OutOfRound.h"

#include "DemoRandom.h"
#include "HistoryReading.h"
#include "LeakageConversion.h"
#include "ReadingWriter.h"
#include "SerialChooser.h"

#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/StaPosPha.h"

namespace varnek::demo {

namespace {

constexpr int kOutOfServiceDays = 460;   // the line's last visit was this long before the end day
constexpr double kOutlierFactor = 1.7;   // phase T against R and S at that visit
constexpr int kRefittedDaysAgo = 24;     // T2's new arresters were registered this long before

std::vector<PlannedSensor> outOfRoundPlant() {
    std::vector<PlannedSensor> plant;
    int lot = 0;
    for (const char* pos : {"T1", "T2"}) {
        for (const char* phase : {"R", "S", "T"}) {
            PlannedSensor s;
            s.station = kOutOfRoundStation;
            s.pos = QString::fromLatin1(pos);
            s.phase = QString::fromLatin1(phase);
            s.type = QStringLiteral("VX-96");
            s.sysVoltage = 132;
            s.ratVoltage = 96;
            s.opVoltage = 77;
            s.firstSerial = 10200720;
            // T1 arresters get 15 and T2 ones 25. The lot runs across both positions, so phase R
            // of T2 becomes 96-25-7423.
            s.arresterSerial = QStringLiteral("96-%1-%2").arg(s.pos == QStringLiteral("T1") ? 15 : 25).arg(7300 + 41 * lot++);
            plant.push_back(s);
        }
    }
    return plant;
}

}  // namespace

OutOfRoundSummary writeOutOfRound(const db::Database& db, const LeakageConversion& conversion,
                                  const std::vector<Campaign>& campaigns, const QDate& end, std::uint64_t seed) {
    const std::vector<InstalledSensor> sensors =
        chooseSerials(outOfRoundPlant(), conversion, QDateTime(end, QTime(12, 0)));
    const QDate lastVisit = end.addDays(-kOutOfServiceDays);
    const QDateTime registered(campaigns.front().day.addDays(-1), QTime(15, 40));
    const QDateTime refitted(end.addDays(-kRefittedDaysAgo), QTime(11, 20));

    OutOfRoundSummary summary;
    db::ArresterTable table(db);
    for (const InstalledSensor& s : sensors) {
        table.insert(registration(s, s.plan.pos == QStringLiteral("T1") ? registered : refitted));
        ++summary.sensors;
    }

    std::vector<const Campaign*> visits;
    for (const Campaign& c : campaigns)
        if (c.day <= lastVisit) visits.push_back(&c);

    ReadingWriter writer(db, conversion);
    DemoRandom draw(seed, QStringLiteral("out of round"));
    for (std::size_t k = 0; k < visits.size(); ++k) {
        const bool last = k + 1 == visits.size();
        QTime at(15, 10);
        for (const InstalledSensor& s : sensors) {
            if (s.plan.pos != QStringLiteral("T1")) continue;
            // Each reading sits near 30 % of the recommended maximum with 3 % scatter. At the last
            // visit, phase T is lifted by 1.7.
            double stdCond = s.recommended * 0.3 * (1.0 + draw.normal(0.03));
            if (last && s.plan.phase == QStringLiteral("T")) stdCond *= kOutlierFactor;
            writer.write(historyReading(s, QDateTime(visits[k]->day, at), stdCond, conversion, draw),
                         k == 0 ? QStringLiteral("commissioning") : QString());
            // The phases are read four minutes apart, starting at 15:10.
            at = at.addSecs(4 * 60);
            ++summary.readings;
        }
    }
    return summary;
}

}  // namespace varnek::demo
