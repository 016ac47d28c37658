/*
 * Turns a scenario JSON document into a Scenario, which holds the sensor specs and the fault
 * settings. Each helper reads one kind of value, uses a default when the key is absent, and throws
 * ScenarioError through fail. The message starts with a place such as "sensor 2 current", so the
 * bad key can be found. parseScenario checks the root and builds each sensor with sensor(), which
 * calls channel, surge and surgeSeries, and then reads the faults. loadScenario reads a file and
 * puts its path in front of any error.
 */
#include "Scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace varnek::sim {

namespace {

// Never returns, so callers can use it as a guard in a plain if. The message reads "where: why".
[[noreturn]] void fail(const QString& where, const QString& why) {
    throw ScenarioError((where + QStringLiteral(": ") + why).toStdString());
}

// Only checks that no key is outside the list; it does not require any key. The first unknown key
// stops the parse.
void allowOnly(const QJsonObject& o, std::initializer_list<const char*> keys, const QString& where) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == QLatin1String(k);
        if (!known) fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
}

// An absent key gives the fallback. A present key that is not a number, JSON null included, is an
// error rather than a default.
double number(const QJsonObject& o, const char* key, double fallback, const QString& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isDouble()) fail(where, QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

// The fallback goes through the same checks as a given value. A fractional or out-of-range number
// fails, e.g. 2.5, or 70 against 50..60.
int integer(const QJsonObject& o, const char* key, int fallback, int low, int high, const QString& where) {
    const double v = number(o, key, fallback, where);
    if (v != std::floor(v) || v < low || v > high)
        fail(where, QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(low).arg(high));
    return static_cast<int>(v);
}

bool boolean(const QJsonObject& o, const char* key, bool fallback, const QString& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) fail(where, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return v.toBool();
}

// "2024-05-06T10:30:00" or seven numbers 0..99: century, year, month, day, hour, minute, second.
// The numbers may form an impossible date on purpose.
std::array<int, 7> timeValue(const QJsonValue& v, const QString& where) {
    if (v.isString()) {
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid()) fail(where, QStringLiteral("\"%1\" is not a date and time like 2024-05-06T10:30:00").arg(v.toString()));
        return timeFields(dt);
    }
    const QJsonArray a = v.toArray();
    // toArray on a non-array gives an empty array, so a wrong type also fails the size check here.
    if (!v.isArray() || a.size() != 7) fail(where, QStringLiteral("a time is a date string or seven numbers"));
    std::array<int, 7> t{};
    for (qsizetype i = 0; i < 7; ++i) {
        // Non-numeric entries become -1, so they fail the range check below instead of passing as
        // 0.
        const double d = a.at(i).toDouble(-1);
        if (d != std::floor(d) || d < 0 || d > 99) fail(where, QStringLiteral("time fields are whole numbers from 0 to 99"));
        t[static_cast<std::size_t>(i)] = static_cast<int>(d);
    }
    return t;
}

// An absent channel takes the whole fallback. A given channel starts from ChannelSpec's defaults,
// not from the fallback: "current": {"third": 0.1} gives offset 32768 and a zero fundamental, not
// the 1.2 mA default. Only the current channel may ask for resistiveThird.
ChannelSpec channel(const QJsonValue& v, const ChannelSpec& fallback, bool mayAskResistive, const QString& where) {
    if (v.isUndefined()) return fallback;
    if (!v.isObject()) fail(where, QStringLiteral("a channel is an object"));
    const QJsonObject o = v.toObject();
    if (mayAskResistive) {
        allowOnly(o, {"offset", "fundamental", "fundamentalPhase", "third", "thirdPhase", "resistiveThird", "resistiveThirdPhase"}, where);
    } else {
        allowOnly(o, {"offset", "fundamental", "fundamentalPhase", "third", "thirdPhase"}, where);
    }
    ChannelSpec c;
    c.offset = number(o, "offset", 32768.0, where);
    c.fundamental = number(o, "fundamental", 0.0, where);
    c.fundamentalPhase = number(o, "fundamentalPhase", 0.0, where);
    c.third = number(o, "third", 0.0, where);
    c.thirdPhase = number(o, "thirdPhase", 0.0, where);
    // "resistiveThirdPhase" alone is accepted by allowOnly but only read here, so without
    // "resistiveThird" it has no effect.
    if (o.contains(QStringLiteral("resistiveThird"))) {
        if (o.contains(QStringLiteral("third"))) fail(where, QStringLiteral("give either \"third\" or \"resistiveThird\""));
        c.resistiveThird = number(o, "resistiveThird", 0.0, where);
        c.resistiveThirdPhase = number(o, "resistiveThirdPhase", 0.0, where);
    }
    return c;
}

// A non-object entry becomes an empty object and fails for lacking "time". The class defaults to 1
// and seq to 0.
SurgeSpec surge(const QJsonValue& v, const QString& where) {
    const QJsonObject o = v.toObject();
    allowOnly(o, {"time", "class", "seq", "damaged"}, where);
    if (!o.contains(QStringLiteral("time"))) fail(where, QStringLiteral("a surge needs a \"time\""));
    SurgeSpec s;
    s.time = timeValue(o.value(QStringLiteral("time")), where);
    s.ampereClass = integer(o, "class", 1, 0, 99, where);
    s.seq = integer(o, "seq", 0, 0, 9999, where);
    s.damaged = boolean(o, "damaged", false, where);
    return s;
}

// Appends count surges after any surges already in out, each stepMinutes after the previous one; a
// negative step runs backwards in time. Classes cycle through the given list or the built-in one,
// and their values are not range-checked.
void surgeSeries(const QJsonValue& v, std::vector<SurgeSpec>& out, const QString& where) {
    const QJsonObject o = v.toObject();
    allowOnly(o, {"count", "firstSeq", "seqStep", "start", "stepMinutes", "classes"}, where);
    const int count = integer(o, "count", 0, 0, 1000, where);
    const int firstSeq = integer(o, "firstSeq", 1, 0, 9999, where);
    const int seqStep = integer(o, "seqStep", 1, -9999, 9999, where);
    const int stepMinutes = integer(o, "stepMinutes", 60, -100000, 100000, where);
    const QDateTime start = QDateTime::fromString(o.value(QStringLiteral("start")).toString(), Qt::ISODate);
    if (!start.isValid()) fail(where, QStringLiteral("\"start\" must be a date and time like 2024-05-06T10:30:00"));
    std::vector<int> classes;
    for (const QJsonValue c : o.value(QStringLiteral("classes")).toArray()) classes.push_back(c.toInt());
    if (classes.empty()) classes = {1, 2, 1, 3, 1, 2, 4, 1, 5};
    for (int i = 0; i < count; ++i) {
        SurgeSpec s;
        // i is widened before multiplying: 1000 × 100000 min × 60 s = 6e9 would overflow an int.
        s.time = timeFields(start.addSecs(static_cast<qint64>(i) * stepMinutes * 60));
        s.ampereClass = classes[static_cast<std::size_t>(i) % classes.size()];
        // Wraps into 0..9999 for either sign of step. firstSeq 9998, step 1, i 3 gives 10001 → 1.
        // firstSeq 1, step -1, i 2 gives -1 → 9999.
        s.seq = ((firstSeq + i * seqStep) % 10000 + 10000) % 10000;
        out.push_back(s);
    }
}

// The serial must be 1 to 8 characters, but digits are not checked. The defaults for the current
// and probe channels below apply only when that channel's key is absent entirely. "total" stays
// unset unless given.
SensorSpec sensor(const QJsonObject& o, const QDateTime& now, const QString& where) {
    allowOnly(o, {"comment", "serial", "frequency", "mode", "resistiveStatus", "totalStatus", "voltage", "temperature",
                  "timestamp", "current", "probe", "total", "surges", "surgeSeries"},
              where);
    SensorSpec s;
    s.serial = o.value(QStringLiteral("serial")).toString();
    if (s.serial.isEmpty() || s.serial.size() > 8) fail(where, QStringLiteral("\"serial\" must be a text of 1 to 8 characters"));
    s.frequency = integer(o, "frequency", 50, 50, 60, where);
    // The range 50..60 only ensures a whole number; this line narrows it to the two legal values.
    if (s.frequency != 50 && s.frequency != 60) fail(where, QStringLiteral("\"frequency\" must be 50 or 60"));
    s.mode = integer(o, "mode", 3, 1, 3, where);
    if (s.mode == 2) fail(where, QStringLiteral("\"mode\" must be 3 or 1"));
    s.resistiveStatus = integer(o, "resistiveStatus", 0, 0, 255, where);
    s.totalStatus = integer(o, "totalStatus", 0, 0, 255, where);
    s.voltage = integer(o, "voltage", 132, 0, 65535, where);
    s.temperature = integer(o, "temperature", 20, -128, 127, where);
    // Without a timestamp the reading is dated one hour before now.
    s.timestamp = o.contains(QStringLiteral("timestamp"))
                      ? timeValue(o.value(QStringLiteral("timestamp")), where + QStringLiteral(" timestamp"))
                      : timeFields(now.addSecs(-3600));
    ChannelSpec current;
    current.fundamental = 1.2;
    current.fundamentalPhase = 80.0;
    ChannelSpec probe;
    probe.fundamental = 0.02;
    probe.fundamentalPhase = 78.0;
    s.current = channel(o.value(QStringLiteral("current")), current, true, where + QStringLiteral(" current"));
    s.probe = channel(o.value(QStringLiteral("probe")), probe, false, where + QStringLiteral(" probe"));
    if (o.contains(QStringLiteral("total")))
        s.total = channel(o.value(QStringLiteral("total")), {}, false, where + QStringLiteral(" total"));
    // Tests whether resistiveThird is present, so an explicit 0.0 also needs a probe fundamental.
    if (s.current.resistiveThird && s.probe.fundamental == 0.0)
        fail(where, QStringLiteral("\"resistiveThird\" needs a probe channel with a fundamental"));
    const QJsonArray surges = o.value(QStringLiteral("surges")).toArray();
    for (qsizetype i = 0; i < surges.size(); ++i)
        s.surges.push_back(surge(surges.at(i), where + QStringLiteral(" surge %1").arg(i)));
    // Series surges are sent after the explicit "surges" entries.
    if (o.contains(QStringLiteral("surgeSeries")))
        surgeSeries(o.value(QStringLiteral("surgeSeries")), s.surges, where + QStringLiteral(" surgeSeries"));
    return s;
}

// Each absent key keeps SimFaults' own default, and a missing "faults" object gives all defaults.
// -1 is allowed for silenceAfterFrames, damageSurgeRecord and floodAfterFrames. The key "damageG"
// sets damageGReplies.
SimFaults faults(const QJsonObject& o) {
    const QString where = QStringLiteral("faults");
    allowOnly(o, {"silenceAfterFrames", "damageG", "damageSurgeRecord", "garbageBytes", "coalesce", "splitBytes",
                  "splitDelayMs", "strayFrames", "busyReplies", "lineRate", "floodAfterFrames", "endlessSurges"},
              where);
    SimFaults f;
    f.silenceAfterFrames = integer(o, "silenceAfterFrames", f.silenceAfterFrames, -1, 1000000, where);
    f.damageGReplies = integer(o, "damageG", f.damageGReplies, 0, 1000000, where);
    f.damageSurgeRecord = integer(o, "damageSurgeRecord", f.damageSurgeRecord, -1, 1000, where);
    f.garbageBytes = integer(o, "garbageBytes", f.garbageBytes, 0, 1000, where);
    f.coalesce = boolean(o, "coalesce", f.coalesce, where);
    f.splitBytes = integer(o, "splitBytes", f.splitBytes, 0, 100000, where);
    f.splitDelayMs = integer(o, "splitDelayMs", f.splitDelayMs, 0, 60000, where);
    f.strayFrames = boolean(o, "strayFrames", f.strayFrames, where);
    f.busyReplies = integer(o, "busyReplies", f.busyReplies, 0, 1000, where);
    f.lineRate = boolean(o, "lineRate", f.lineRate, where);
    f.floodAfterFrames = integer(o, "floodAfterFrames", f.floodAfterFrames, -1, 1000000, where);
    f.endlessSurges = boolean(o, "endlessSurges", f.endlessSurges, where);
    return f;
}

}  // namespace

// 2024-05-06T10:30:00 gives {20, 24, 5, 6, 10, 30, 0}.
std::array<int, 7> timeFields(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return {d.year() / 100, d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

Scenario parseScenario(const QByteArray& json, const QDateTime& now) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Covers both unparsable text and a root that is valid JSON but not an object; the parser's
    // own message is used when it has one.
    if (!doc.isObject()) fail(QStringLiteral("scenario"), error.errorString().isEmpty() ? QStringLiteral("not a JSON object") : error.errorString());
    const QJsonObject root = doc.object();
    allowOnly(root, {"sensors", "faults", "comment"}, QStringLiteral("scenario"));
    Scenario scenario;
    // A missing "sensors" key gives an empty list. Entries are named by 0-based index, and a
    // non-object entry fails for lacking a serial.
    const QJsonArray sensors = root.value(QStringLiteral("sensors")).toArray();
    if (sensors.size() > 30) fail(QStringLiteral("scenario"), QStringLiteral("a transceiver holds at most 30 sensors"));
    for (qsizetype i = 0; i < sensors.size(); ++i)
        scenario.sensors.push_back(sensor(sensors.at(i).toObject(), now, QStringLiteral("sensor %1").arg(i)));
    scenario.faults = faults(root.value(QStringLiteral("faults")).toObject());
    return scenario;
}

Scenario loadScenario(const QString& path, const QDateTime& now) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("cannot read: %1").arg(file.errorString()));
    // Rethrows with the path in front, e.g. "file.json: sensor 0 current: unknown key …".
    try {
        return parseScenario(file.readAll(), now);
    } catch (const ScenarioError& e) {
        fail(path, QString::fromStdString(e.what()));
    }
}

}  // namespace varnek::sim
