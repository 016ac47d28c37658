/*
 * Builds the demo data directory from a seed and an end day. makeDemo copies and opens the
 * manufacturer data, lays out the plant, picks serial numbers, and plans campaigns and surges. It
 * then fills a fresh database under lcmdata.partial inside one transaction: registrations,
 * per-station readings through ReadingWriter, surges and the out-of-round station. Only after the
 * commit is the directory renamed to lcmdata and the simulator state written from it. The helpers
 * index sensors, each campaign's readings and surges.perSensor by the same i, so all three must
 * follow plant order.
 */
#include "DemoGenerator.h"

#include "CampaignCalendar.h"
#include "DemoError.h"
#include "DemoPlant.h"
#include "HistoryReading.h"
#include "LeakageConversion.h"
#include "LeakageTrend.h"
#include "OutOfRound.h"
#include "ReadingWriter.h"
#include "SerialChooser.h"
#include "SimStateSeed.h"
#include "SurgePlan.h"

#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerData.h"
#include "db/StaPosPha.h"
#include "db/Surges.h"
#include "evaluation/ManufacturerLookup.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>

namespace varnek::demo {

namespace {

const QString kNoteCommissioning = QStringLiteral("commissioning");
const QString kNoteHeavyStroke = QStringLiteral("after heavy stroke");
const QString kNoteThunderstorm = QStringLiteral("after thunderstorm");

// The arresters were registered in the week before the first campaign, one station a day.
void registerSensors(const db::Database& db, const std::vector<InstalledSensor>& sensors, const QDate& firstCampaign) {
    db::ArresterTable table(db);
    QString station;
    // day drops before the first sensor is written, so the first station registers 7 days before
    // the first campaign and the fifth 3 days before. A station counts as new whenever it differs
    // from the previous sensor's, so each station's sensors must be consecutive.
    int day = 8;
    int minutes = 0;
    for (const InstalledSensor& s : sensors) {
        if (s.plan.station != station) {
            station = s.plan.station;
            --day;
            minutes = 0;
        }
        // minutes grows before use, so a station's sensors are stamped 10:09, 10:13, 10:17 and so
        // on.
        table.insert(registration(s, QDateTime(firstCampaign.addDays(-day), QTime(10, 5)).addSecs(60 * (minutes += 4))));
    }
}

// The note the user typed when saving a station's readings of campaign k.
QString campaignNote(const std::vector<Campaign>& campaigns, std::size_t k, const QString& station,
                     const std::vector<InstalledSensor>& sensors, const SurgePlan& surges) {
    if (k == 0) return kNoteCommissioning;
    const QDateTime from(campaigns[k - 1].day, QTime(8, 0));
    const QDateTime to(campaigns[k].day, QTime(8, 0));
    bool storm = false;
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        if (sensors[i].plan.station != station) continue;
        for (const PlannedSurge& s : surges.perSensor[i]) {
            // A surge counts when it falls after the previous campaign's 08:00, up to and
            // including this one's. The heavy stroke returns at once and wins over a storm; any
            // surge of 1000 A or more makes the note a thunderstorm; otherwise the note is empty.
            if (s.time <= from || s.time > to) continue;
            if (s.time == surges.heavyStroke) return kNoteHeavyStroke;
            if (s.ampere >= 1000) storm = true;
        }
    }
    return storm ? kNoteThunderstorm : QString();
}

int writeReadings(const db::Database& db, const std::vector<InstalledSensor>& sensors,
                  const std::vector<Campaign>& campaigns, const SurgePlan& surges,
                  const LeakageConversion& conversion, const QDateTime& next, std::uint64_t seed) {
    // Time becomes a fraction of first to next. The first campaign's first reading is 0 and noon
    // of the end day is 1, so a reading 365 days into a 730-day span has x = 0.5.
    const QDateTime first = *campaigns.front().readings.front();
    const double span = static_cast<double>(first.secsTo(next));
    const double heavyAt = surges.heavyStroke.isValid() ? first.secsTo(surges.heavyStroke) / span : kHeavyStrokeAt;

    std::vector<LeakageTrend> trends;
    std::vector<DemoRandom> draws;
    for (const InstalledSensor& s : sensors) {
        // Each sensor draws from its own stream named by its serial, so one sensor's draws never
        // shift another's. The copy kept in draws already has its start draw taken.
        DemoRandom draw(seed, QStringLiteral("readings %1").arg(s.serial));
        // Only the ageing and over-limit trends use start. The over-limit arrester starts at
        // 40..46 % of its recommended maximum, the others at 45..55 % of what the simulator will
        // report.
        const double start = s.plan.condition == Condition::OverLimit ? s.recommended * draw.between(0.40, 0.46)
                                                                      : s.nextStdCond * draw.between(0.45, 0.55);
        trends.emplace_back(s, start, heavyAt);
        draws.push_back(draw);
    }

    ReadingWriter writer(db, conversion);
    int count = 0;
    for (std::size_t k = 0; k < campaigns.size(); ++k) {
        QString station;
        QString note;
        for (std::size_t i = 0; i < sensors.size(); ++i) {
            const InstalledSensor& s = sensors[i];
            if (s.plan.station != station) {
                station = s.plan.station;
                note = campaignNote(campaigns, k, station, sensors, surges);
            }
            const auto& when = campaigns[k].readings[i];
            if (!when) continue;
            DemoRandom& draw = draws[i];
            const double x = first.secsTo(*when) / span;
            // Readings scatter about 3.5 % around the trend but are cut at the ceiling, so only
            // the over-limit arrester passes 95 % of its maximum.
            const double stdCond = std::min(trends[i].at(x) * (1.0 + draw.normal(0.035)), trends[i].ceiling());
            writer.write(historyReading(s, *when, stdCond, conversion, draw), note);
            ++count;
        }
    }
    return count;
}

int writeSurges(const db::Database& db, const std::vector<InstalledSensor>& sensors, const SurgePlan& surges) {
    const db::Surges table(db);
    int count = 0;
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        const auto& list = surges.perSensor[i];
        for (const PlannedSurge& s : list) {
            table.add(sensors[i].serial, {db::toDbText(s.time), s.ampere, s.seqNr});
            ++count;
        }
        // The newest surge downloaded so far is where the next download starts.
        if (!list.empty()) table.rememberLast(sensors[i].serial, {db::toDbText(list.back().time), 0, list.back().seqNr});
    }
    return count;
}

}  // namespace

void copyManufacturerData(const QString& from, const QString& dir) {
    if (!QDir().mkpath(dir)) throw DemoError(QStringLiteral("Cannot create %1").arg(dir));
    const QString to = QDir(dir).filePath(QStringLiteral("ozrdata.DB"));
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw DemoError(QStringLiteral("Cannot copy the manufacturer data %1 to %2").arg(from, to));
}

DemoSummary makeDemo(const QString& dir, const DemoOptions& options) {
    const QDir root(dir);
    const QString lcmdata = root.absoluteFilePath(QStringLiteral("lcmdata"));
    if (QFileInfo::exists(lcmdata))
        throw DemoError(QStringLiteral("%1 already holds a database; remove it to make the demo afresh").arg(lcmdata));
    if (!options.end.isValid()) throw DemoError(QStringLiteral("No valid end day given"));

    const QString manufacturerDir = root.absoluteFilePath(QStringLiteral("manufacturerdb"));
    copyManufacturerData(options.manufacturerFile, manufacturerDir);
    const auto manufacturer =
        db::ManufacturerData::open(QDir(manufacturerDir).filePath(QStringLiteral("ozrdata.DB")), options.password);
    const LeakageConversion conversion(lookupIn(*manufacturer));

    // The simulator dates its readings a few hours before it starts; noon of the end day stands
    // for that.
    const QDateTime next(options.end, QTime(12, 0));
    const std::vector<PlannedSensor> plant = demoPlant(options.seed);
    // Order matters here: serials need the conversion and the next reading's time, and surges need
    // the campaigns.
    const std::vector<InstalledSensor> sensors = chooseSerials(plant, conversion, next);
    const std::vector<Campaign> campaigns = planCampaigns(options.seed, options.end, plant);
    const SurgePlan surges = planSurges(options.seed, plant, campaigns);

    DemoSummary summary;
    const QString partial = lcmdata + QStringLiteral(".partial");
    // A leftover .partial from a failed run is wiped. Writing there and renaming after the commit
    // means lcmdata appears either whole or not at all.
    QDir(partial).removeRecursively();
    {
        const auto db = db::Database::open(partial);
        db::Transaction transaction(*db);
        registerSensors(*db, sensors, campaigns.front().day);
        summary.readings = writeReadings(*db, sensors, campaigns, surges, conversion, next, options.seed);
        summary.surges = writeSurges(*db, sensors, surges);
        const OutOfRoundSummary outOfRound = writeOutOfRound(*db, conversion, campaigns, options.end, options.seed);
        summary.readings += outOfRound.readings;
        summary.sensors += outOfRound.sensors;
        transaction.commit();
    }
    if (!QDir().rename(partial, lcmdata)) throw DemoError(QStringLiteral("Cannot rename %1 to %2").arg(partial, lcmdata));

    std::vector<std::int64_t> serials;
    std::set<QString> stations;
    for (const InstalledSensor& s : sensors) {
        serials.push_back(s.serial);
        stations.insert(s.plan.station);
        if (s.plan.condition == Condition::OverLimit)
            summary.overLimit = db::composeStaPosPha(s.plan.station, s.plan.pos, s.plan.phase);
    }
    const auto db = db::Database::open(lcmdata);
    writeSimState(root.absoluteFilePath(QStringLiteral("sim-state.json")), *db, serials);

    summary.sensors += static_cast<int>(sensors.size());
    // The +1 counts the out-of-round station, whose sensors are not in `sensors`.
    summary.stations = static_cast<int>(stations.size()) + 1;
    summary.campaigns = static_cast<int>(campaigns.size());
    return summary;
}

}  // namespace varnek::demo
