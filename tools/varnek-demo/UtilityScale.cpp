/*
 * Builds a large synthetic database for timing the program. registerSensors writes the arrester
 * table station by station and returns each sensor's made-up trajectory; makeUtility then adds,
 * month by month, one resistive and one total reading per sensor and a share of the surge total
 * through a bulk loader. Everything is written into a ".partial" directory, which is reopened and
 * only then renamed to lcmdata, so a run that stops early leaves no lcmdata. Sensors and readings
 * draw from two separate DemoRandom streams derived from the seed.
 */
#include "UtilityScale.h"

#include "DemoError.h"
#include "DemoGenerator.h"
#include "DemoRandom.h"

#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/HistoryBulkLoad.h"
#include "db/ManufacturerData.h"
#include "db/StaPosPha.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace varnek::demo {

namespace {

// 25 first parts by 20 second parts give 500 distinct station names before a number is appended.
const char* const kFirst[] = {"North", "East", "West", "South", "Mill", "Har", "Stone", "Ash", "Bex", "Crest",
                              "Glen", "Oak", "Elm", "Fern", "Brook", "High", "Low", "Red", "Black", "Green",
                              "Kings", "Queens", "Lang", "Wood", "Marsh"};
const char* const kSecond[] = {"field", "moor", "brook", "wick", "bridge", "ford", "ley", "ton", "dale", "gate",
                               "ham", "stead", "worth", "by", "thorpe", "hurst", "combe", "mere", "well", "holm"};

struct Level {
    const char* type;
    int sysVoltage;
    double ratVoltage;
    double opVoltage;
};
const Level kLevels[] = {{"VX-24", 33, 24, 19.2},   {"VX-36", 45, 36, 29},     {"VX-96", 132, 96, 77},
                         {"VX-120", 150, 120, 98}, {"VX-192", 230, 192, 154}};

const char* const kPhases[] = {"R", "S", "T"};

struct Sensor {
    std::int64_t id;
    double recommended;
    double start;   // StdCond at the first reading, µA
    double growth;  // relative growth over the whole history
    int station;
    int day;        // of the month on which the station is visited
    int minute;     // of that day
    int seqNr = 0;
};

// Turns a minute of the day into hours and minutes: 500 gives "08:20".
QString stamp(const QDate& d, int minuteOfDay, int second) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), minuteOfDay / 60,
                             minuteOfDay % 60, second);
}

QByteArray waveforms(DemoRandom& draw) {
    QByteArray blob(400, Qt::Uninitialized);
    auto* f = reinterpret_cast<float*>(blob.data());
    const double a = draw.between(800, 1600);
    const double p = draw.between(0, 2 * std::numbers::pi);
    for (int i = 0; i < 50; ++i) {
        const double w = 2 * std::numbers::pi * i / 50;
        f[i] = static_cast<float>(2048 + a * std::sin(w + p) + 0.04 * a * std::sin(3 * w + p));
        f[50 + i] = static_cast<float>(2048 + 0.9 * a * std::sin(w + p + 0.2));
    }
    return blob;
}

std::vector<Sensor> registerSensors(const db::Database& db, const UtilityOptions& o, const db::ManufacturerData& m,
                                    const QDateTime& registered, UtilitySummary& summary) {
    // One maximum per level, in kLevels order; a type the manufacturer data lacks gets 100.
    std::vector<double> maxima;
    for (const Level& l : kLevels) {
        const auto row = m.findType(QString::fromLatin1(l.type));
        maxima.push_back(row ? row->recommended() : 100.0);
    }
    DemoRandom draw(o.seed, QStringLiteral("utility sensors"));
    db::ArresterTable table(db);
    std::vector<Sensor> sensors;
    // Stations are added until o.sensors is reached, so the last station may be short of positions
    // or phases.
    for (int station = 0; static_cast<int>(sensors.size()) < o.sensors; ++station) {
        const int nFirst = static_cast<int>(std::size(kFirst));
        const int nSecond = static_cast<int>(std::size(kSecond));
        // Station 0 is "Northfield", 1 is "Eastfield", 25 is "Northmoor"; from station 500 on a
        // number is added, so 500 is "Northfield 2".
        QString name = QString::fromLatin1(kFirst[station % nFirst]) +
                       QString::fromLatin1(kSecond[(station / nFirst) % nSecond]);
        if (station >= nFirst * nSecond) name += QStringLiteral(" %1").arg(station / (nFirst * nSecond) + 1);
        const std::size_t levelIndex = static_cast<std::size_t>(station) % std::size(kLevels);
        const Level& level = kLevels[levelIndex];
        // Stations 0, 3, 6 and so on have four positions, the others three; positions 1 and 2 are
        // T, the rest L.
        const int positions = station % 3 == 0 ? 4 : 3;
        for (int pos = 0; pos < positions && static_cast<int>(sensors.size()) < o.sensors; ++pos) {
            for (const char* phase : kPhases) {
                if (static_cast<int>(sensors.size()) >= o.sensors) break;
                db::ArresterRecord r;
                // Ids run 10000003, 10000010, 10000017, … in steps of 7.
                r.id = 10000000 + static_cast<std::int64_t>(sensors.size()) * 7 + 3;
                r.station = name;
                r.pos = QStringLiteral("%1%2").arg(pos < 2 ? QLatin1Char('T') : QLatin1Char('L')).arg(pos + 1);
                r.phase = QString::fromLatin1(phase);
                r.staPosPha = db::composeStaPosPha(r.station, r.pos, r.phase);
                r.type = QString::fromLatin1(level.type);
                r.mode = 3;
                r.frequency = 50;
                r.sysVoltage = level.sysVoltage;
                r.ratVoltage = level.ratVoltage;
                r.opVoltage = level.opVoltage;
                // mid(3) drops the first three characters of the type, and the id is cut to five
                // digits: VX-24 with id 10000003 gives "24-00003".
                r.aId = QStringLiteral("%1-%2").arg(r.type.mid(3)).arg(r.id % 100000, 5, 10, QLatin1Char('0'));
                r.updated = registered;
                table.insert(r);

                Sensor s;
                s.id = r.id;
                s.recommended = maxima[levelIndex];
                // The first reading lies between 20 % and 45 % of the maximum.
                s.start = s.recommended * draw.between(0.2, 0.45);
                // Most arresters barely change; one in twenty ages, one in a hundred passes its maximum.
                const double fate = draw.between(0, 1);
                // Growth by fate: below 0.01 it is 2.5 to 4, up to 0.06 it is 0.8 to 1.6,
                // otherwise 0 to 0.15.
                s.growth = fate < 0.01 ? draw.between(2.5, 4.0) : fate < 0.06 ? draw.between(0.8, 1.6)
                                                                                : draw.between(0.0, 0.15);
                s.station = station;
                // Days 1 to 27 exist in every month, February included.
                s.day = 1 + station % 27;
                // Visits start at 08:00 and are 4 minutes apart, repeating every 100 sensors.
                s.minute = 8 * 60 + static_cast<int>(sensors.size() % 100) * 4;
                sensors.push_back(s);
            }
        }
        summary.stations = station + 1;
    }
    summary.sensors = static_cast<int>(sensors.size());
    return sensors;
}

}  // namespace

UtilitySummary makeUtility(const QString& dir, const UtilityOptions& o) {
    const QDir root(dir);
    const QString lcmdata = root.absoluteFilePath(QStringLiteral("lcmdata"));
    if (QFileInfo::exists(lcmdata))
        throw DemoError(QStringLiteral("%1 already holds a database; remove it to make one afresh").arg(lcmdata));
    if (!o.end.isValid()) throw DemoError(QStringLiteral("No valid end day given"));
    const QString manufacturerDir = root.absoluteFilePath(QStringLiteral("manufacturerdb"));
    copyManufacturerData(o.manufacturerFile, manufacturerDir);
    const auto manufacturer =
        db::ManufacturerData::open(QDir(manufacturerDir).filePath(QStringLiteral("ozrdata.DB")), o.password);

    // With end 2024-06-15 and 20 years this is 2004-06-01; the 240 months then run to May 2024.
    const QDate firstMonth = QDate(o.end.year(), o.end.month(), 1).addYears(-o.years);
    const int months = o.years * 12;
    // Registration falls three days before the first month, so every reading is newer than it.
    const QDateTime registered(firstMonth.addDays(-3), QTime(9, 30));

    UtilitySummary summary;
    const QString partial = lcmdata + QStringLiteral(".partial");
    // Leftovers of an earlier run that stopped are removed first.
    QDir(partial).removeRecursively();
    {
        auto db = db::Database::open(partial);
        // The indexes are built once after the bulk insert, which is far quicker than keeping them
        // up to date row by row; reopening the database creates them again.
        if (!o.grown) db::HistoryBulkLoad::prepareDatabase(*db);
        // Held in an optional so grown mode can commit it and open a fresh one.
        std::optional<db::Transaction> transaction(std::in_place, *db);
        std::vector<Sensor> sensors = registerSensors(*db, o, *manufacturer, registered, summary);

        db::HistoryBulkLoad load(*db);
        DemoRandom draw(o.seed, QStringLiteral("utility readings"));
        // Expected surges per sensor and month: 1000000 over 240 months and 10000 sensors is about
        // 0.42.
        const double surgesPerMonth = static_cast<double>(o.surges) / months / std::max<std::size_t>(1, sensors.size());
        const int classes[] = {10, 100, 1000, 5000, 10000};
        // Cumulative shares for classes: 55 % give 10, 30 % give 100, 11 % give 1000, 3 % give
        // 5000, 1 % give 10000.
        const double classShare[] = {0.55, 0.85, 0.96, 0.99, 1.0};

        // Month by month, as the campaigns stored them: a sensor's rows lie spread over the file.
        for (int k = 0; k < months; ++k) {
            if (o.grown) {
                // One campaign saved at a time, as receive and merge store them.
                transaction->commit();
                transaction.emplace(*db);
            }
            const QDate month = firstMonth.addMonths(k);
            const double x = static_cast<double>(k) / months;
            // Seasonal temperature: January gives about -2, July about 22.
            const int temp = static_cast<int>(std::lround(10 - 12 * std::cos(2 * std::numbers::pi * (month.month() - 1.5) / 12)));
            for (Sensor& s : sensors) {
                const QDate day(month.year(), month.month(), s.day);
                const QString when = stamp(day, s.minute, 0);
                // Grows with the square of the elapsed share, reaching nearly 1 + growth times the
                // start at the end, with up to 3 % noise.
                const double stdCond = s.start * (1 + s.growth * x * x) * (1 + 0.03 * draw.between(-1, 1));
                load.addResistive(s.id, when, temp, 77, stdCond * 0.95, stdCond, s.recommended, QString(),
                                  waveforms(draw));
                load.addTotal(s.id, when, temp, 0.8 + 0.2 * draw.between(0, 1), QString());
                ++summary.readings;

                // Surges of the weeks before the visit.
                for (double left = surgesPerMonth; left > 0; left -= 1.0) {
                    if (left < 1.0 && draw.between(0, 1) >= left) break;
                    if (summary.surges >= o.surges) break;
                    const double c = draw.between(0, 1);
                    int ampere = classes[0];
                    for (std::size_t i = 0; i < std::size(classes); ++i) {
                        if (c < classShare[i]) {
                            ampere = classes[i];
                            break;
                        }
                    }
                    // 1 to 28 days before the first of the month, so the surges fall in the weeks
                    // before the visit.
                    const QDate surgeDay = month.addDays(-static_cast<int>(draw.between(1, 28)));
                    const QString at = stamp(surgeDay, static_cast<int>(draw.between(0, 1440)), s.seqNr % 60);
                    // Raised before storing, so a sensor's first surge is number 1; numbers wrap
                    // at 10000.
                    s.seqNr = (s.seqNr + 1) % 10000;
                    load.addSurge(s.id, at, ampere, s.seqNr);
                    ++summary.surges;
                }
            }
        }
        // Called once, after every surge is loaded and before the final commit.
        load.rememberNewestSurges();
        transaction->commit();
    }
    // Opening builds the indexes.
    db::Database::open(partial);
    // The database handles are closed by now; if the rename fails, the .partial directory is left
    // in place.
    if (!QDir().rename(partial, lcmdata)) throw DemoError(QStringLiteral("Cannot rename %1 to %2").arg(partial, lcmdata));
    return summary;
}

}  // namespace varnek::demo
