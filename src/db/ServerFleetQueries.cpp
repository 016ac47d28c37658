#include "db/ServerFleetQueries.h"

#include "db/PgConnection.h"

#include <QRegularExpression>

namespace varnek::db {

namespace {

// As the local queries: a sensor without UPDATED hides nothing, the empty text sorting first.
#define SENSORS \
    "WITH s AS (SELECT id, COALESCE(updated, '') AS upd FROM fleet.arrester WHERE $1::text IS NULL OR station = $1::text) "

// The trend window is a day wider than the calendar's, as locally; the evaluation cuts it exactly.
// Each sensor's rows are one walk along the key's index (LATERAL), which carries the values read.
constexpr const char* kResistive =
    SENSORS
    ", m AS MATERIALIZED (SELECT s.id, s.upd, "
    "  (SELECT MAX(mydate) FROM fleet.lcdata WHERE arrester = s.id AND mydate > s.upd AND mydate <= $2::text) AS last FROM s), "
    "l AS MATERIALIZED (SELECT id, upd, last, GREATEST(upd, to_char(last::timestamp - make_interval(years => $3::int) "
    "  - interval '1 day', 'YYYY-MM-DD HH24:MI:SS') COLLATE \"C\") AS first FROM m WHERE last IS NOT NULL) "
    "SELECT l.id, r.mydate, r.stdcond, r.recommended FROM l CROSS JOIN LATERAL (SELECT mydate, stdcond, recommended "
    "FROM fleet.lcdata r WHERE r.arrester = l.id AND r.mydate >= l.first AND r.mydate <= l.last AND r.mydate > l.upd) r";

constexpr const char* kTotal =
    SENSORS
    "SELECT s.id, "
    " (SELECT totcurrent FROM fleet.totalleakage WHERE arrester = s.id AND mydate > s.upd AND mydate <= $2::text "
    "  ORDER BY mydate ASC LIMIT 1), "
    " (SELECT mydate FROM fleet.totalleakage WHERE arrester = s.id AND mydate > s.upd AND mydate <= $2::text "
    "  ORDER BY mydate DESC LIMIT 1), "
    " (SELECT totcurrent FROM fleet.totalleakage WHERE arrester = s.id AND mydate > s.upd AND mydate <= $2::text "
    "  ORDER BY mydate DESC LIMIT 1) "
    "FROM s";

constexpr const char* kSurges =
    SENSORS
    "SELECT s.id, c.n, c.high FROM s CROSS JOIN LATERAL (SELECT COUNT(*) AS n, "
    "SUM(CASE WHEN g.ampere >= $4::bigint THEN 1 ELSE 0 END) AS high FROM fleet.surge2 g "
    "WHERE g.arrester = s.id AND g.mydate > s.upd AND g.mydate >= $2::text AND g.mydate <= $3::text) c WHERE c.n > 0";

#undef SENSORS

PgParam stationParam(const QString& station) { return station.isNull() ? PgParam() : PgParam(station); }

}  // namespace

ServerFleetQueries::ServerFleetQueries(PgConnection& server, Connector another)
    : server_(server), another_(std::move(another)) {
    server_.execScript("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    if (!another_) return;
    try {
        snapshot_ = server_.exec("SELECT pg_export_snapshot()").text(0, 0);
    } catch (const ServerError&) {
        // A standby exports none: everything is read on the one connection.
        server_.execScript("ROLLBACK; BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        another_ = {};
        return;
    }
    // The snapshot's name goes into a statement that takes no parameter: it is the server's own
    // word, and only its characters are let through.
    static const QRegularExpression name(QStringLiteral("^[0-9A-Fa-f-]+$"));
    if (!name.match(snapshot_).hasMatch()) another_ = {};
}

ServerFleetQueries::~ServerFleetQueries() {
    if (totals_.valid()) totals_.wait();
    try {
        server_.execScript("COMMIT");
    } catch (...) {
    }
}

void ServerFleetQueries::sensors(const QString& station, const std::function<void(const Sensor&)>& each) const {
    // In the order of the serial numbers, as the local table keeps them.
    const PgResult r = server_.exec("SELECT id, station, pos, phase, stapospha, type FROM fleet.arrester "
                                    "WHERE $1::text IS NULL OR station = $1::text ORDER BY id",
                                    {stationParam(station)});
    for (int i = 0; i < r.rows(); ++i) each({r.integer(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4), r.text(i, 5)});
}

PgResult ServerFleetQueries::readTotals(PgConnection& connection, const QString& station, const QString& until) const {
    return connection.exec(kTotal, {stationParam(station), until});
}

void ServerFleetQueries::resistiveTrendWindows(const QString& station, const QString& until, int trendYears,
                                               const std::function<void(const ResistiveRow&)>& each) const {
    if (another_ && !totals_.valid()) {
        totalsStation_ = station;
        totalsUntil_ = until;
        totals_ = std::async(std::launch::async, [this, station, until] {
            const auto second = another_();
            second->execScript("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
            second->execScript(QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(snapshot_).toUtf8().constData());
            PgResult r = readTotals(*second, station, until);
            second->execScript("COMMIT");
            return r;
        });
    }
    // Hundreds of thousands of rows: the numbers come in binary form.
    const PgResult r = server_.execBinary(kResistive, {stationParam(station), until, QString::number(trendYears)});
    for (int i = 0; i < r.rows(); ++i) each({r.int8(i, 0), r.text(i, 1), r.float8(i, 2), r.float8(i, 3)});
}

void ServerFleetQueries::totalEnds(const QString& station, const QString& until,
                                   const std::function<void(const TotalEnds&)>& each) const {
    const bool readAlready = totals_.valid() && station == totalsStation_ && until == totalsUntil_;
    const PgResult r = readAlready ? totals_.get() : readTotals(server_, station, until);
    for (int i = 0; i < r.rows(); ++i) {
        if (r.isNull(i, 2)) continue;
        each({r.integer(i, 0), r.text(i, 1).toDouble(), r.text(i, 2), r.text(i, 3).toDouble()});
    }
}

void ServerFleetQueries::surgeCounts(const QString& station, const QString& from, const QString& until, int highAmpere,
                                     const std::function<void(const SurgeCount&)>& each) const {
    const PgResult r = server_.exec(kSurges, {stationParam(station), from, until, QString::number(highAmpere)});
    for (int i = 0; i < r.rows(); ++i) each({r.integer(i, 0), int(r.integer(i, 1)), int(r.integer(i, 2))});
}

}  // namespace varnek::db
