// Template expansion, the Windows-1252 text of the report files, and the HTML reports over
// records of any content (what an imported archive may hold).
//
//   byte      mode, modulo 3: 0 expansion, 1 Windows-1252, 2 reports
//   expansion: byte answer count, the answers, byte UTF-16 (odd) or Latin-1, the document
//   Windows-1252: the bytes, also read as UTF-16 text
//   reports:  an arrester, rows of the three kinds, the frequency and the mode

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "evaluation/PPeriodException.h"
#include "evaluation/Waveforms.h"
#include "reports/AmplitudeClasses.h"
#include "reports/LeakageHtmlReport.h"
#include "reports/SurgeHtmlReport.h"
#include "reports/TemplateExpansion.h"
#include "reports/Windows1252.h"

#include <utility>
#include <vector>

namespace varnek::fuzz {

namespace {

using Calls = std::vector<std::pair<QString, QString>>;

// Only ASCII letters, digits and "_" count, so any other character, a non-ASCII letter included,
// ends the tag name and starts its parameters.
bool isNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

// The expansion as its contract reads: "<#", a name of letters, digits and "_", parameters up to
// the next ">"; everything else, an unclosed tag included, copied as it is.
QString expectedExpansion(const QString& document, const QStringList& answers, Calls& calls) {
    QString out;
    qsizetype i = 0;
    while (i < document.size()) {
        if (document.mid(i, 2) == QStringLiteral("<#")) {
            // A tag counts only if a ">" follows it anywhere. For "<#<x>" the name stops at once
            // at "<", which gives an empty name and the parameters "<x".
            const qsizetype close = document.indexOf(QLatin1Char('>'), i + 2);
            if (close >= 0) {
                qsizetype end = i + 2;
                while (end < close && isNameChar(document[end])) ++end;
                calls.emplace_back(document.mid(i + 2, end - i - 2), document.mid(end, close - end).trimmed());
                // Answers are used in turn by call number: with "AB" and "xy" the third tag gets
                // "AB", since 2 % 2 is 0. With no answers every tag expands to nothing.
                out += answers.isEmpty() ? QString() : answers[qsizetype(calls.size() - 1) % answers.size()];
                i = close + 1;
                continue;
            }
        }
        // Copies one character, including a "<#" that no ">" follows, which is then kept as it
        // stands.
        out += document[i++];
    }
    return out;
}

void expansion(FuzzInput& in) {
    QStringList answers;
    for (int n = in.u8() % 4; n > 0; --n) answers << in.text(12);
    const bool utf16 = in.flag();
    const QByteArray rest = toByteArray(in.rest());
    // The UTF-16 reading takes the raw bytes as rest.size() / 2 units and drops an odd last byte.
    // It does no decoding, so unpaired surrogates can reach the expansion.
    const QString document = utf16 ? QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2)
                                   : QString::fromLatin1(rest);
    Calls calls;
    const QString expected = expectedExpansion(document, answers, calls);
    Calls seen;
    // Records each name and parameters pair and answers by the same rotation as the reference, so
    // the check below compares both the output and the order and count of calls.
    const QString out = reports::expandTemplate(document, [&](const QString& name, const QString& params) {
        seen.emplace_back(name, params);
        return answers.isEmpty() ? QString() : answers[qsizetype(seen.size() - 1) % answers.size()];
    });
    FUZZ_CHECK_MSG(out == expected, "expanded " + document.toStdString());
    FUZZ_CHECK(seen == calls);
}

void windows1252(FuzzInput& in) {
    const QByteArray bytes = toByteArray(in.rest());
    const QString text = reports::fromWindows1252(bytes);
    // Each byte must decode to exactly one character.
    FUZZ_CHECK(text.size() == bytes.size());
    const QByteArray back = reports::toWindows1252(text);
    FUZZ_CHECK(back.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        FUZZ_CHECK(back[i] == bytes[i] || (back[i] == '?' && text[i] == QChar(0xFFFD)));
    const QString utf16(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    // The same bytes read as UTF-16 can hold characters outside Windows-1252, so only the length,
    // one byte per character, is checked.
    FUZZ_CHECK(reports::toWindows1252(utf16).size() == utf16.size());
}

QDateTime anyDateTime(FuzzInput& in) {
    // Returns either a null date-time or one from ranges that run past the valid ones. Month 13,
    // day 32 or hour 24 give invalid dates or times, which the reports must still accept.
    if (in.flag()) return QDateTime();
    return QDateTime(QDate(static_cast<std::int16_t>(in.u16()), in.u8() % 14, in.u8() % 33),
                     QTime(in.u8() % 25, in.u8() % 61, in.u8() % 61));
}

db::ArresterRecord anyArrester(FuzzInput& in) {
    db::ArresterRecord a;
    a.id = static_cast<std::int64_t>(in.u64());
    a.station = in.text(20);
    a.pos = in.text(8);
    a.phase = in.text(4);
    a.staPosPha = in.text(12);
    a.type = in.text(16);
    a.mode = static_cast<int>(in.u32());
    a.frequency = static_cast<int>(in.u32());
    a.sysVoltage = in.number(1000);
    a.ratVoltage = in.number(1000);
    // When the flag is false, opVoltage is left unset.
    if (in.flag()) a.opVoltage = in.number(1000);
    a.aId = in.text(16);
    a.updated = anyDateTime(in);
    a.modemNo = in.text(12);
    return a;
}

void htmlReports(FuzzInput& in) {
    reports::LeakageReportInput leakage;
    // The arrester is optional, and the same value, set or not, is shared with the surge report.
    if (in.flag()) leakage.arrester = anyArrester(in);
    leakage.resistive = in.flag();
    for (int n = in.u8() % 4; n > 0; --n) {
        db::LCDataRecord r;
        r.arrester = static_cast<std::int64_t>(in.u64());
        r.myDate = anyDateTime(in);
        r.temp = static_cast<int>(in.u32());
        r.voltage = static_cast<int>(in.u32());
        r.resCurrent = in.number(500);
        r.stdCond = in.number(500);
        r.recommended = in.number(500);
        r.note = in.text(20);
        // The blob either has kMeasurementsBlobSize bytes or a byte-given length of 0 to 255.
        // Either way decodeMeasurements may refuse it below.
        r.measurements = toByteArray(in.bytes(in.flag() ? std::size_t(kMeasurementsBlobSize) : in.u8()));
        leakage.resistiveRows.push_back(r);
    }
    for (int n = in.u8() % 4; n > 0; --n) {
        db::TotalLeakageRecord r;
        r.arrester = static_cast<std::int64_t>(in.u64());
        r.myDate = anyDateTime(in);
        r.temp = static_cast<int>(in.u32());
        r.totCurrent = in.number(5);
        r.note = in.text(20);
        leakage.totalRows.push_back(r);
    }
    reports::SurgeReportInput surge;
    surge.arrester = leakage.arrester;
    for (int n = in.u8() % 6; n > 0; --n)
        surge.surges.push_back({static_cast<std::int64_t>(in.u64()), anyDateTime(in), static_cast<int>(in.u32()),
                                static_cast<int>(in.u32())});
    // The counts come from the same surges, so the report gets counts that match its rows.
    surge.counts = reports::countAmplitudeClasses(surge.surges);
    // The frequency is only ever 50 or 60, which is why a PPeriodException below counts as a
    // failure.
    const int frequency = in.flag() ? 60 : 50;

    // Both reports must give text for any content, even with no arrester and no rows.
    FUZZ_CHECK(!reports::savedLeakageReport(leakage).isEmpty());
    FUZZ_CHECK(!reports::surgeHtmlReport(surge).isEmpty());
    // The mailed report needs a current resistive row, so it is skipped when there are none.
    if (leakage.resistiveRows.empty()) return;
    leakage.currentRow = in.u8() % static_cast<int>(leakage.resistiveRows.size());
    const auto waveforms = decodeMeasurements(leakage.resistiveRows[std::size_t(leakage.currentRow)].measurements);
    if (!waveforms) return;
    try {
        // Without an arrester the serial test gets 0.
        const auto texts = reports::mailHarmonicTexts(*waveforms, frequency, db::isHighSerial(leakage.arrester ? leakage.arrester->id : 0));
        FUZZ_CHECK(!reports::mailedLeakageReport(leakage, texts).isEmpty());
    } catch (const PPeriodException&) {
        FUZZ_CHECK_MSG(false, "a period of 50 or 60 Hz was refused");
    }
}

}  // namespace

int templateExpansion(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // The mode byte is taken modulo 3, so 2, 5, 8 and so on all run the reports.
    switch (in.u8() % 3) {
    case 0: expansion(in); break;
    case 1: windows1252(in); break;
    default: htmlReports(in); break;
    }
    return 0;
}

}  // namespace varnek::fuzz
