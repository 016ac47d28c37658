#include "evaluation/ResistiveEvaluation.h"

#include "db/ArresterTable.h"
#include "db/Readings.h"
#include "evaluation/ManufacturerFactors.h"
#include "evaluation/ReadingRecord.h"
#include "evaluation/ReadingTime.h"

#include <cmath>

namespace varnek {

// Numeric contract, as for the harmonic analysis: every value marked float below is rounded to
// a 32-bit float once, when it is stored, and evaluated in double from its inputs before that.
// The manufacturer factors and columns stay double (they are reals in the table). Stored
// readings carry exactly these roundings; a change here makes new readings disagree with them.

namespace {

using Button = Prompter::Button;
using Kind = Prompter::Kind;

const QString kVoltageOutOfRange = QStringLiteral("System voltage out of range.");
const QString kTimestampQuestion = QStringLiteral(
    "Resistive leakage measurement: Erraneous timestamp. Do you want to use computer time instead?");
const QString kSensorNotRegistered = QStringLiteral("Sensor ID not in database");
const QString kManufacturerDataWrong = QStringLiteral("Manufacturer data not correct");
const QString kTypeMissing = QStringLiteral("Arrester type not present in database");

// Operating voltage to ground over rated voltage.
float voltageRatio(int v, int mode, double ratedVoltage) {
    return static_cast<float>(static_cast<double>(v) / std::sqrt(static_cast<double>(mode)) / ratedVoltage);
}

void insertTemporaryReading(const db::Database& db, std::int64_t serial, const QDateTime& timestamp, int t,
                            int v, double recommended, float resCurrent, float stdCond,
                            const Waveforms& waveforms, int gridRow) {
    db::LCDataTempRecord record;
    record.arrester = serial;
    record.myDate = timestamp;
    record.temp = t;
    record.voltage = v;
    record.resCurrent = static_cast<double>(resCurrent);
    record.stdCond = static_cast<double>(stdCond);
    record.recommended = recommended;
    record.measurements = encodeMeasurements(waveforms);
    record.tempId = gridRow;
    db::TemporaryReadings(db).addResistive(record);
}

}  // namespace

bool evaluateResistiveRecord(const EvaluationContext& ctx, QByteArrayView data, int gridRow) {
    const auto record = decodeReadingRecord(data);
    if (!record) return false;

    Waveforms waveforms;
    for (int i = 0; i < kSamplesPerChannel; ++i) {
        const auto at = static_cast<std::size_t>(i);
        waveforms.current[at] = record->current[at];
        waveforms.probe[at] = record->probe[at];
    }

    // A serial text that is no number cannot be registered: it takes the unregistered path and is
    // refused below with "Sensor ID not in database".
    const auto serial = parseSerialNumber(record->serialText);
    const auto arrester = serial ? db::ArresterTable(ctx.db).findById(*serial) : std::nullopt;
    int mode = 3;
    int frequency = kFrequencyCode50Hz;
    if (arrester) {
        mode = arrester->mode;
        frequency = arrester->frequency;
        const float u = voltageRatio(record->voltage, mode, arrester->ratVoltage);
        // Written so that a ratio that is not a number (no rated voltage) is out of range too.
        if (u > 0.9 || !(u >= 0.4)) {
            if (ctx.prompter.ask(Kind::Error, kVoltageOutOfRange, {Button::Ok}, {.escapeButton = Button::None}) == Button::Ok)
                return false;
        }
    }

    const bool highSerial = db::isHighSerial(serial.value_or(0));
    HarmonicComponents current = analyseHarmonics(waveforms.current.data(), kCurrentChannel, frequency, highSerial);
    HarmonicComponents probe = analyseHarmonics(waveforms.probe.data(), kProbeChannel, frequency, highSerial);
    alignPolarity(current, probe);
    // A probe without a fundamental gives no scale for its third harmonic, and a result that is
    // not a number cannot be stored: the reading is refused as the other impossible quotients are.
    const bool compensated = compensateProbe(current, probe, mode == 3);
    const PhasorDifference d = compensated ? phasorDifference(current, probe) : PhasorDifference{};
    const float i3res = static_cast<float>(static_cast<double>(d.magnitude) * 2.0 * 1000.0);
    if (!compensated || !std::isfinite(i3res)) {
        ctx.prompter.ask(Kind::Error, kManufacturerDataWrong, {Button::Ok});
        return false;
    }

    const auto timestamp = readingTimeOrAsk(record->timestamp, ctx, kTimestampQuestion);
    if (!timestamp) return false;

    return evaluateAgainstManufacturerData(ctx, record->serialText, record->temperature, record->voltage, i3res,
                                           *timestamp, gridRow, waveforms);
}

bool evaluateAgainstManufacturerData(const EvaluationContext& ctx, const QString& serialText, int t, int v,
                                     float i3res, const QDateTime& timestamp, int gridRow,
                                     const Waveforms& waveforms) {
    const auto serial = parseSerialNumber(serialText);
    const auto arrester = serial ? db::ArresterTable(ctx.db).findById(*serial) : std::nullopt;
    if (!arrester) {
        ctx.prompter.ask(Kind::Information, kSensorNotRegistered, {Button::Ok});
        return false;
    }

    // The conversion uses the rated voltage in whole kV, truncated.
    const double ratedVoltage = std::trunc(arrester->ratVoltage);
    const QString& type = arrester->type;

    const double tr3 = temperatureFactor(ctx.manufacturer, t, type, true);
    const double tr = temperatureFactor(ctx.manufacturer, t, type, false);

    const float u = voltageRatio(v, arrester->mode, ratedVoltage);
    // A rated voltage under 1 kV truncates to 0 and leaves no ratio to look up.
    if (!std::isfinite(u)) {
        ctx.prompter.ask(Kind::Error, kManufacturerDataWrong, {Button::Ok});
        return false;
    }
    const double pu3 = voltageFactor(ctx.manufacturer, u, type, true);
    const double pu = voltageFactor(ctx.manufacturer, u, type, false);

    if (tr == 0.0 || pu == 0.0) {
        ctx.prompter.ask(Kind::Error, kManufacturerDataWrong, {Button::Ok});
        return false;
    }
    const float k = static_cast<float>(tr3 / tr * pu3 / pu);
    if (!std::isfinite(k)) {
        ctx.prompter.ask(Kind::Error, kManufacturerDataWrong, {Button::Ok});
        return false;
    }

    const auto row = ctx.manufacturer(type);
    if (!row) {
        ctx.prompter.ask(Kind::Information, kTypeMissing, {Button::Ok});
        return false;
    }
    const double f1 = row->recommended();
    const double f16 = row->thirdStd();
    // Column 16 of 0 would make the current infinite; that is a fault of the manufacturer data.
    if (f16 == 0.0) {
        ctx.prompter.ask(Kind::Error, kManufacturerDataWrong, {Button::Ok});
        return false;
    }

    const float resCurrent = static_cast<float>(f1 / f16 * static_cast<double>(i3res) * static_cast<double>(k));
    const float stdCond = static_cast<float>(static_cast<double>(resCurrent) * tr * pu);
    if (!std::isfinite(resCurrent) || !std::isfinite(stdCond)) {
        ctx.prompter.ask(Kind::Error, kManufacturerDataWrong, {Button::Ok});
        return false;
    }

    insertTemporaryReading(ctx.db, *serial, timestamp, t, v, f1, resCurrent, stdCond, waveforms, gridRow);
    return true;
}

}  // namespace varnek
