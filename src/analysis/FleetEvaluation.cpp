/*
 * Judges every sensor of the fleet, or of one station, as of a given day. evaluateFleet reads the
 * sensors, then streams through callbacks the resistive readings of each trend window, the first
 * and last total currents, and the surge counts, matching each row to its sensor by serial. For
 * each sensor it keeps the last reading, fits a yearly trend by least squares and forecasts the
 * day the recommended maximum is reached. Phases of one position read on the same day are compared
 * with their median, a status follows from forecast, phase ratio and days since the last visit,
 * and the rows are sorted by status and forecast.
 */
#include "analysis/FleetEvaluation.h"

#include "db/Database.h"
#include "db/FleetQueries.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace varnek::analysis {

namespace {

constexpr double kDaysPerYear = 365.25;
constexpr qint64 kSecsPerDay = 86400;
constexpr int kTrendMinReadings = 3;
constexpr int kTrendMinSpanDays = 180;
constexpr int kSurgeWindowDays = 365;
constexpr int kHighSurgeAmpere = 1000;

// A stored time stamp "yyyy-MM-dd HH:mm:ss" as seconds on the local calendar (day number times
// 86400 plus the time of day). Parsed by hand: this runs for hundreds of thousands of readings,
// and the calendar arithmetic of the evaluation needs no time zone.
struct Stamp {
    qint64 secs = 0;
    // Dividing by 86400 drops the time of day and gives back the day number.
    QDate date() const { return QDate::fromJulianDay(secs / kSecsPerDay); }
};

// Reads exactly n ASCII digits into value; any other character fails.
bool digits(const QChar* p, int n, int& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

std::optional<Stamp> parseStamp(const QString& text) {
    // Only the digit fields are checked, not the separators at offsets 4, 7, 10, 13 and 16; hours,
    // minutes and seconds are not range checked, and only the date must be valid.
    if (text.size() < 19) return std::nullopt;
    const QChar* p = text.constData();
    int y, mo, d, h, mi, s;
    if (!digits(p, 4, y) || !digits(p + 5, 2, mo) || !digits(p + 8, 2, d) || !digits(p + 11, 2, h) ||
        !digits(p + 14, 2, mi) || !digits(p + 17, 2, s))
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid()) return std::nullopt;
    // Example: a valid date at 10:30:05 adds 37805 seconds to its day number times 86400.
    return Stamp{date.toJulianDay() * kSecsPerDay + h * 3600 + mi * 60 + s};
}

// Day bounds in the stored stamp format, used as the range arguments of the queries.
QString dayStart(const QDate& d) { return d.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"); }
QString dayEnd(const QDate& d) { return d.toString(Qt::ISODate) + QStringLiteral(" 23:59:59"); }

struct Point {
    Stamp when;
    double stdCond;
    double recommended;
};

// A row being built, plus the stamps of its last resistive and total-current readings, which later
// give the days since the last visit.
struct SensorState {
    FleetRow row;
    std::optional<Stamp> lastResistive;
    std::optional<Stamp> lastTotal;
};

// The day the line, fitted in years relative to the last reading, reaches `limit`.
QDate crossingDay(const Stamp& last, const TrendLine& line, double limit) {
    // Clamped so that a nearly flat line still gives a representable day (far beyond any horizon).
    const double years = std::clamp((limit - line.intercept) / line.slope, -1e5, 1e5);
    // The line's x is in years relative to the last reading, so the offset is added to that
    // reading's seconds. Example: intercept 80, slope 10 per year, limit 100 gives 2 years, or
    // 63,115,200 s; from a reading at noon that lands on midnight 731 days later.
    const double secs = static_cast<double>(last.secs) + years * kDaysPerYear * kSecsPerDay;
    return QDate::fromJulianDay(static_cast<qint64>(std::floor(std::round(secs) / kSecsPerDay)));
}

void judgeResistive(SensorState& state, const std::vector<Point>& points, const QDate& asOf,
                    const FleetSettings& settings) {
    // Expects points sorted by time; a sensor without readings leaves the row untouched.
    if (points.empty()) return;
    FleetRow& row = state.row;
    const Point& last = points.back();
    state.lastResistive = last.when;
    row.lastDate = last.when.date();
    row.stdCond = last.stdCond;
    row.recommended = last.recommended;
    const bool hasMaximum = last.recommended > 0;
    // Set only for a positive recommended value; 45 against 90 gives 50.
    if (hasMaximum) row.percent = last.stdCond / last.recommended * 100.0;

    // The trend window: readings from the same moment `trendYears` calendar years earlier.
    const qint64 timeOfDay = last.when.secs % kSecsPerDay;
    // The window starts at the last reading's time of day, trendYears calendar years earlier;
    // earlier points are skipped.
    const qint64 from = last.when.date().addYears(-settings.trendYears).toJulianDay() * kSecsPerDay + timeOfDay;
    std::vector<double> x;
    std::vector<double> y;
    for (const Point& p : points) {
        if (p.when.secs < from) continue;
        // The last point sits at x = 0, so the fitted intercept is the trend value at that
        // reading.
        x.push_back(static_cast<double>(p.when.secs - last.when.secs) / kSecsPerDay / kDaysPerYear);
        y.push_back(p.stdCond);
    }
    std::optional<TrendLine> line;
    // A trend needs at least three readings spanning at least 180 days; otherwise no slope is set
    // and no date forecast follows.
    if (static_cast<int>(x.size()) >= kTrendMinReadings && (x.back() - x.front()) * kDaysPerYear >= kTrendMinSpanDays)
        line = fitLine(x, y);
    if (line) row.slope = line->slope;

    // Without a positive maximum there is no forecast.
    if (!hasMaximum) return;
    if (last.stdCond >= last.recommended) {
        row.forecast = Forecast::Reached;
    } else if (line && line->slope > 0) {
        row.forecastDate = crossingDay(last.when, *line, last.recommended);
        // A crossing later than asOf plus horizonYears counts as Beyond.
        row.forecast = row.forecastDate > asOf.addYears(settings.horizonYears) ? Forecast::Beyond : Forecast::Date;
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Callers pass at least three values; an even count averages the two middle ones.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void comparePhases(std::vector<SensorState>& states) {
    // Sensors are compared only when read at the same station and position on the same day.
    std::map<std::tuple<QString, QString, qint64>, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const FleetRow& r = states[i].row;
        if (r.lastDate.isValid()) groups[{r.station, r.pos, r.lastDate.toJulianDay()}].push_back(i);
    }
    for (const auto& [key, members] : groups) {
        // At least three sensors are needed, and a median that is zero, negative or NaN sets no
        // ratio. Example: 30, 40 and 60 have median 40, giving ratios 0.75, 1.0 and 1.5.
        if (members.size() < 3) continue;
        std::vector<double> values;
        for (std::size_t i : members) values.push_back(states[i].row.stdCond);
        const double m = median(values);
        if (!(m > 0)) continue;
        for (std::size_t i : members) states[i].row.phaseRatio = states[i].row.stdCond / m;
    }
}

FleetStatus judgeStatus(const FleetRow& r, const QDate& asOf, const FleetSettings& settings) {
    // Reached gives Replace before any other check.
    if (r.forecast == Forecast::Reached) return FleetStatus::Replace;
    // Only a Date forecast within watchYears counts as soon; Beyond never does.
    const bool soon = r.forecast == Forecast::Date && r.forecastDate <= asOf.addYears(settings.watchYears);
    const bool outlier = r.phaseRatio && *r.phaseRatio >= settings.phaseRatio;
    const bool overdue = r.lastVisitDays && *r.lastVisitDays > settings.overdueDays;
    if (soon || outlier || overdue) return FleetStatus::Watch;
    // A sensor with a known visit is Ok, one without is NoData.
    return r.lastVisitDays ? FleetStatus::Ok : FleetStatus::NoData;
}

// Status first, then sensors with a forecast date (Date or Beyond) before those without, earlier
// dates first, then by name and serial.
bool before(const FleetRow& a, const FleetRow& b) {
    if (a.status != b.status) return a.status < b.status;
    const bool aDated = a.forecast == Forecast::Date || a.forecast == Forecast::Beyond;
    const bool bDated = b.forecast == Forecast::Date || b.forecast == Forecast::Beyond;
    if (aDated != bDated) return aDated;
    if (aDated && a.forecastDate != b.forecastDate) return a.forecastDate < b.forecastDate;
    if (a.staPosPha != b.staPosPha) return a.staPosPha < b.staPosPha;
    return a.id < b.id;
}

}  // namespace

std::optional<TrendLine> fitLine(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = x.size();
    // Empty input or lengths that differ give no line.
    if (n == 0 || y.size() != n) return std::nullopt;
    double mx = 0;
    double my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    // Equal x values, or NaN sums, leave no slope to fit.
    if (!(sxx > 0)) return std::nullopt;
    const double slope = sxy / sxx;
    // The intercept is the value at x = 0.
    return TrendLine{slope, my - slope * mx};
}

std::vector<FleetRow> evaluateFleet(const db::Database& db, const QDate& asOf, const FleetSettings& settings,
                                    const QString& station) {
    return evaluateFleet(db::FleetQueries(db), asOf, settings, station);
}

std::vector<FleetRow> evaluateFleet(const db::FleetReads& queries, const QDate& asOf, const FleetSettings& settings,
                                    const QString& station) {
    // An empty station name is passed on as a null QString.
    const QString station_ = station.isEmpty() ? QString() : station;
    // Everything up to the last second of asOf is read.
    const QString until = dayEnd(asOf);

    std::vector<SensorState> states;
    std::unordered_map<std::int64_t, std::size_t> index;
    queries.sensors(station_, [&](const db::FleetQueries::Sensor& sensor) {
        SensorState st;
        st.row.id = sensor.id;
        st.row.station = sensor.station;
        st.row.pos = sensor.pos;
        st.row.phase = sensor.phase;
        st.row.staPosPha = sensor.staPosPha;
        st.row.type = sensor.type;
        // Maps each serial to its position in states, so each streamed row below finds its sensor
        // in one lookup.
        index.emplace(st.row.id, states.size());
        states.push_back(std::move(st));
    });

    {
        // The points live only in this block and are freed once every sensor is judged.
        std::vector<std::vector<Point>> points(states.size());
        queries.resistiveTrendWindows(station_, until, settings.trendYears, [&](const db::FleetQueries::ResistiveRow& r) {
            const auto at = index.find(r.id);
            if (at == index.end()) return;  // registered since the list was read
            // Rows whose stamp does not parse are dropped.
            if (const auto when = parseStamp(r.myDate)) points[at->second].push_back({*when, r.stdCond, r.recommended});
        });
        for (std::size_t i = 0; i < states.size(); ++i) {
            auto& p = points[i];
            const auto earlier = [](const Point& a, const Point& b) { return a.when.secs < b.when.secs; };
            // Sorting is skipped when the rows already arrive in time order.
            if (!std::is_sorted(p.begin(), p.end(), earlier)) std::sort(p.begin(), p.end(), earlier);
            judgeResistive(states[i], p, asOf, settings);
        }
    }

    queries.totalEnds(station_, until, [&](const db::FleetQueries::TotalEnds& t) {
        const auto at = index.find(t.id);
        if (at == index.end()) return;
        SensorState& st = states[at->second];
        st.lastTotal = parseStamp(t.lastDate);
        st.row.totCurrent = t.lastTotCurrent;
        // A percentage of the first total current, skipped when that is zero; 2.0 to 2.5 gives 25.
        if (t.firstTotCurrent != 0) st.row.totChange = (t.lastTotCurrent - t.firstTotCurrent) / t.firstTotCurrent * 100.0;
    });

    // From the start of the day 364 days before asOf to the end of asOf, 365 calendar days in all,
    // with 1000 A as the threshold of the high count.
    queries.surgeCounts(station_, dayStart(asOf.addDays(-(kSurgeWindowDays - 1))), until, kHighSurgeAmpere,
                        [&](const db::FleetQueries::SurgeCount& c) {
                            const auto at = index.find(c.id);
                            if (at == index.end()) return;
                            SensorState& st = states[at->second];
                            st.row.surges = c.surges;
                            st.row.surgesHigh = c.high;
                        });

    // Runs after every sensor has its last reading date, because the groups are formed by that
    // day.
    comparePhases(states);

    std::vector<FleetRow> rows;
    rows.reserve(states.size());
    for (SensorState& st : states) {
        std::optional<Stamp> lastVisit = st.lastResistive;
        // The later of the last resistive and last total-current readings; a total reading 10 days
        // before asOf and a resistive one 40 days before give 10.
        if (st.lastTotal && (!lastVisit || st.lastTotal->secs > lastVisit->secs)) lastVisit = st.lastTotal;
        if (lastVisit) st.row.lastVisitDays = static_cast<int>(lastVisit->date().daysTo(asOf));
        // Judged after the visit days are set, because judgeStatus reads them.
        st.row.status = judgeStatus(st.row, asOf, settings);
        rows.push_back(std::move(st.row));
    }
    std::sort(rows.begin(), rows.end(), before);
    return rows;
}

QString statusText(FleetStatus status) {
    switch (status) {
    case FleetStatus::Replace: return QStringLiteral("replace");
    case FleetStatus::Watch: return QStringLiteral("watch");
    case FleetStatus::Ok: return QStringLiteral("ok");
    case FleetStatus::NoData: return QStringLiteral("no data");
    }
    // Reached only by values outside the four listed.
    return {};
}

}  // namespace varnek::analysis
