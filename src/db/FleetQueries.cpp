#include "db/FleetQueries.h"

#include "db/Database.h"

namespace varnek::db {

namespace {

// The sensors chosen, keyed by ID, with the start of their shown history. A sensor without
// UPDATED hides nothing: the empty text sorts before every time stamp.
const QString kSensors = QStringLiteral(
    "SELECT ID, STATION, POS, PHASE, STAPOSPHA, TYPE, COALESCE(UPDATED, '') AS UPD FROM ARRESTER "
    "WHERE ?1 IS NULL OR STATION = ?1");

// Each sensor's last resistive reading up to as-of, found by one step down the index, then the
// readings of the trend window before it, read along the same index. Both steps are materialized
// so that the window's bounds are plain values of each sensor's row, evaluated once and usable as
// the index range. The SQL window is a day wider than the calendar's (SQLite and the evaluation
// disagree on 29 February); the evaluation applies the exact one. The rows come grouped by sensor; no
// ORDER BY, which would sort all of them again.
const QString kResistive = QStringLiteral(
    "WITH s AS (SELECT ID, COALESCE(UPDATED, '') AS UPD FROM ARRESTER WHERE ?1 IS NULL OR STATION = ?1), "
    "m AS MATERIALIZED (SELECT s.ID AS ID, s.UPD AS UPD, "
    "  (SELECT MAX(MyDate) FROM LCDATA WHERE Arrester = s.ID AND MyDate > s.UPD AND MyDate <= ?2) AS LAST FROM s), "
    "l AS MATERIALIZED (SELECT ID, UPD, LAST, max(UPD, datetime(LAST, ?3, '-1 days')) AS FIRST FROM m "
    "  WHERE LAST IS NOT NULL) "
    "SELECT l.ID, r.MyDate, r.StdCond, r.Recommended FROM l JOIN LCDATA r "
    "ON r.Arrester = l.ID AND r.MyDate >= l.FIRST AND r.MyDate <= l.LAST AND r.MyDate > l.UPD");

// First and last total reading shown up to as-of, each one step into the index.
const QString kTotal = QStringLiteral(
    "WITH s AS (SELECT ID, COALESCE(UPDATED, '') AS UPD FROM ARRESTER WHERE ?1 IS NULL OR STATION = ?1) "
    "SELECT s.ID, "
    " (SELECT TotCurrent FROM TOTALLEAKAGE WHERE Arrester = s.ID AND MyDate > s.UPD AND MyDate <= ?2 "
    "  ORDER BY MyDate ASC LIMIT 1), "
    " (SELECT MyDate FROM TOTALLEAKAGE WHERE Arrester = s.ID AND MyDate > s.UPD AND MyDate <= ?2 "
    "  ORDER BY MyDate DESC LIMIT 1), "
    " (SELECT TotCurrent FROM TOTALLEAKAGE WHERE Arrester = s.ID AND MyDate > s.UPD AND MyDate <= ?2 "
    "  ORDER BY MyDate DESC LIMIT 1) "
    "FROM s");

// Surges shown (later than UPDATED, as the surge window lists them) within the window.
const QString kSurges = QStringLiteral(
    "WITH s AS (SELECT ID, COALESCE(UPDATED, '') AS UPD FROM ARRESTER WHERE ?1 IS NULL OR STATION = ?1) "
    "SELECT s.ID, COUNT(*), SUM(g.Ampere >= ?4) FROM s JOIN SURGE2 g "
    "ON g.Arrester = s.ID AND g.MyDate > s.UPD AND g.MyDate >= ?2 AND g.MyDate <= ?3 "
    "GROUP BY s.ID");

void bindStation(Statement& s, int index, const QString& station) {
    if (station.isNull()) s.bindNull(index);
    else s.bind(index, station);
}

}  // namespace

void FleetQueries::sensors(const QString& station, const std::function<void(const Sensor&)>& each) const {
    Statement s = db_.prepare(kSensors);
    bindStation(s, 1, station);
    while (s.step()) each({s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5)});
}

void FleetQueries::resistiveTrendWindows(const QString& station, const QString& until, int trendYears,
                                         const std::function<void(const ResistiveRow&)>& each) const {
    Statement s = db_.prepare(kResistive);
    bindStation(s, 1, station);
    s.bind(2, until);
    s.bind(3, QStringLiteral("-%1 years").arg(trendYears));
    while (s.step()) each({s.integer(0), s.text(1), s.real(2), s.real(3)});
}

void FleetQueries::totalEnds(const QString& station, const QString& until,
                             const std::function<void(const TotalEnds&)>& each) const {
    Statement s = db_.prepare(kTotal);
    bindStation(s, 1, station);
    s.bind(2, until);
    while (s.step()) {
        if (s.isNull(2)) continue;
        each({s.integer(0), s.real(1), s.text(2), s.real(3)});
    }
}

void FleetQueries::surgeCounts(const QString& station, const QString& from, const QString& until, int highAmpere,
                               const std::function<void(const SurgeCount&)>& each) const {
    Statement s = db_.prepare(kSurges);
    bindStation(s, 1, station);
    s.bind(2, from);
    s.bind(3, until);
    s.bind(4, highAmpere);
    while (s.step()) each({s.integer(0), static_cast<int>(s.integer(1)), static_cast<int>(s.integer(2))});
}

}  // namespace varnek::db
