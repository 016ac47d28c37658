/*
 * Builds the JSON that says what the PC should derive from one generated sensor reading, using the
 * SensorSpec it was made from and the samples actually sent. Resistive and total sections appear
 * only for status 0. Resistive harmonics are computed twice, once from the rounded samples and
 * once from the nominal waveform, so that rounding effects stay visible. The surge list replays
 * the PC's block-by-block download with its date, ampere and duplicate filters. expectedReading
 * then wraps everything with serial, frequency, mode and the high-serial flag.
 */
#include "ExpectedReading.h"

#include "SurgeRecord.h"
#include "Waveform.h"

#include <QJsonArray>

#include <set>

namespace varnek::sim {

namespace {

QJsonObject harmonicsJson(const Harmonics& h) {
    return {{QStringLiteral("fundamentalMagnitude"), h.fundamentalMagnitude},
            {QStringLiteral("fundamentalPhase"), h.fundamentalPhase},
            {QStringLiteral("thirdMagnitude"), h.thirdMagnitude},
            {QStringLiteral("thirdPhase"), h.thirdPhase}};
}

// t holds century, year in century, month, day, hour, minute and second, so the year is t[0] * 100
// + t[1]; an impossible date or time gives a null QDateTime.
QDateTime dateTimeOf(const std::array<int, 7>& t) {
    const QDate date(t[0] * 100 + t[1], t[2], t[3]);
    const QTime time(t[4], t[5], t[6]);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

QString timestampText(const std::array<int, 7>& t) {
    const QDateTime dt = dateTimeOf(t);
    return dt.isValid() ? dt.toString(Qt::ISODate) : QStringLiteral("invalid");
}

// Classes 1..5 map to the listed amperes; any other class gives 0, which expectSurges treats as a
// row to skip.
int ampereOf(int ampereClass) {
    static const int values[] = {10, 100, 1000, 5000, 10000};
    return ampereClass >= 1 && ampereClass <= 5 ? values[ampereClass - 1] : 0;
}

// Walks the blocks the way the PC's surge download does.
void expectSurges(const SensorReading& r, const QDateTime& now, QJsonObject& out) {
    QJsonArray stored;
    std::set<int> seen;
    const bool none = r.surges.empty();
    // blocks also counts the block whose test ends the walk, so fewer than SurgesPerBlock surges
    // give 2, none gives 1, and the cap gives 65.
    int blocks = 0;
    for (int b = 0;; ++b) {
        ++blocks;
        const std::size_t first = static_cast<std::size_t>(b) * SurgesPerBlock;
        if (b == 64 || first >= r.surges.size()) break;
        bool damaged = false;
        for (std::size_t i = 0; i < SurgesPerBlock && !damaged; ++i) {
            // Positions past the last surge fill out the final block.
            if (first + i >= r.surges.size()) continue;  // filler: an invalid date, skipped
            // r.given.surges is indexed by positions in r.surges, so the two must have the same
            // length.
            const SurgeSpec& s = r.given.surges[first + i];
            // A damaged record stops the walk: rows before it in the same block are kept, and no
            // later block is read.
            if (!surgeRecordIntact(r.surges[first + i])) {
                damaged = true;
                continue;
            }
            std::array<int, 7> t{};
            // Each time field is cut to its last two digits, as two-digit fields.
            for (std::size_t k = 0; k < 7; ++k) t[k] = s.time[k] % 100;
            const QDateTime when = dateTimeOf(t);
            // Only the last four digits of seq count; 123456 gives 34 * 100 + 56 = 3456.
            const int seq = (s.seq / 100 % 100) * 100 + s.seq % 100;
            // A row is dropped when its date is invalid or later than now, when its ampere class
            // is unknown, or when its sequence number was already listed, in which case the first
            // one listed wins.
            if (!when.isValid() || when > now || ampereOf(s.ampereClass % 100) == 0 || seen.count(seq)) continue;
            seen.insert(seq);
            stored.append(QJsonObject{{QStringLiteral("seqNr"), seq},
                                      {QStringLiteral("time"), when.toString(Qt::ISODate)},
                                      {QStringLiteral("ampere"), ampereOf(s.ampereClass % 100)},
                                      {QStringLiteral("seqNrInternal"), b * 10 + static_cast<int>(i)}});
        }
        if (damaged) break;
    }
    out.insert(QStringLiteral("surges"), stored);
    out.insert(QStringLiteral("surgeBlocks"), blocks);
    // This column depends only on whether any surges were generated, not on how many survive the
    // filters.
    out.insert(QStringLiteral("surgeColumn"), none ? QStringLiteral("NONE") : QStringLiteral("OK"));
}

}  // namespace

QString statusWord(int status) {
    static const char* words[] = {"", "INSTABLE", "TEMPERATURE LOW", "TEMPERATURE HIGH", "CURRENT LOW",
                                  "CURRENT HIGH", "FIELD LOW", "FIELD HIGH", "NONE"};
    // Index 0 is only a placeholder; status 0 and values outside 1..8 give an empty string.
    return status >= 1 && status <= 8 ? QString::fromLatin1(words[status]) : QString();
}

QJsonObject expectedReading(const SensorReading& r, const QDateTime& now) {
    const SensorSpec& s = r.given;
    // The high-serial flag selects the counts-per-mA scale for both channels and for the total
    // current.
    const bool high = isHighSerial(s.serial);
    QJsonObject e;
    e.insert(QStringLiteral("resistiveColumn"), s.resistiveStatus == 0 ? QStringLiteral("OK") : statusWord(s.resistiveStatus));
    e.insert(QStringLiteral("totalColumn"), s.totalStatus == 0 ? QStringLiteral("OK") : statusWord(s.totalStatus));
    if (s.resistiveStatus == 0) {
        const Harmonics current = analyseSamples(r.current, s.frequency, countsPerMilliAmp(CurrentChannel, high));
        const Harmonics probe = analyseSamples(r.probe, s.frequency, countsPerMilliAmp(ProbeChannel, high));
        const ResistiveThird measured = resistiveThird(current, probe, s.mode);
        const ResistiveThird nominal =
            resistiveThird(nominalHarmonics(s.current), nominalHarmonics(s.probe), s.mode);
        QJsonObject res{{QStringLiteral("voltage"), s.voltage},
                        {QStringLiteral("temperature"), s.temperature},
                        {QStringLiteral("timestamp"), timestampText(s.timestamp)},
                        {QStringLiteral("current"), harmonicsJson(current)},
                        {QStringLiteral("probe"), harmonicsJson(probe)},
                        {QStringLiteral("polarityInverted"), measured.inverted}};
        // Both results are undefined only when a probe fundamental is exactly 0, and then the
        // value is written as JSON null.
        if (nominal.defined && measured.defined) {
            res.insert(QStringLiteral("i3resMicroAmpPeak"), nominal.microAmpPeak());
            res.insert(QStringLiteral("i3resFromSamplesMicroAmpPeak"), measured.microAmpPeak());
        } else {
            res.insert(QStringLiteral("i3resMicroAmpPeak"), QJsonValue());
            res.insert(QStringLiteral("note"), QStringLiteral("the probe channel has no fundamental"));
        }
        e.insert(QStringLiteral("resistive"), res);
    }
    if (s.totalStatus == 0) {
        e.insert(QStringLiteral("total"),
                 QJsonObject{{QStringLiteral("totCurrentMilliAmpPeak"),
                              totalCurrentPeak(r.total, s.frequency, countsPerMilliAmp(CurrentChannel, high))},
                             {QStringLiteral("voltage"), s.voltage},
                             {QStringLiteral("temperature"), s.temperature},
                             {QStringLiteral("timestamp"), timestampText(s.timestamp)}});
    }
    // Surges are listed whatever the resistive and total statuses are.
    expectSurges(r, now, e);
    return QJsonObject{{QStringLiteral("serial"), s.serial},
                       {QStringLiteral("frequency"), s.frequency},
                       {QStringLiteral("mode"), s.mode},
                       {QStringLiteral("highSerial"), high},
                       {QStringLiteral("expected"), e}};
}

}  // namespace varnek::sim
