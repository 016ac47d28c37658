#pragma once

#include "CampaignCalendar.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace varnek::db {
class Database;
}

namespace varnek::demo {

class LeakageConversion;

// A station the campaigns no longer reach: its sensors are not in the transceiver's setup list.
// Position T1 was read with the others until its line was taken out of service some fifteen
// months before the end day, phase T well above its neighbours at the last visit; position T2
// was fitted with new arresters a few weeks before the end day and has not been read since. So
// the fleet overview shows an overdue visit, a phase outlier and sensors without data.
inline const QString kOutOfRoundStation = QStringLiteral("Ferndale");

struct OutOfRoundSummary {
    int sensors = 0;
    int readings = 0;
};

OutOfRoundSummary writeOutOfRound(const db::Database& db, const LeakageConversion& conversion,
                                  const std::vector<Campaign>& campaigns, const QDate& end, std::uint64_t seed);

}  // namespace varnek::demo
