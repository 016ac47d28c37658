/*
 * Turns one received resistive record into a temporary reading. It decodes the record, copies its
 * waveforms and checks the voltage for a registered sensor. It then computes the resistive third
 * harmonic and settles the time stamp, asking the user when needed.
 * evaluateAgainstManufacturerData converts the current and stores the reading together with the
 * maker data version. Every refusal is shown through the prompter and yields false; true means a
 * temporary reading was written.
 */
#include "evaluation/ResistiveEvaluation.h"

#include "db/ArresterTable.h"
#include "db/ReadingSources.h"
#include "db/Readings.h"
#include "evaluation/ResistiveConversion.h"
#include "evaluation/ReadingRecord.h"
#include "evaluation/ReadingTime.h"

#include <cmath>

namespace varnek {

namespace {

using Button = Prompter::Button;
using Kind = Prompter::Kind;

const QString kVoltageOutOfRange = QStringLiteral("System voltage out of range.");
const QString kTimestampQuestion = QStringLiteral(
    "Resistive leakage measurement: Erraneous timestamp. Do you want to use computer time instead?");
const QString kSensorNotRegistered = QStringLiteral("Sensor ID not in database");
const QString kManufacturerDataWrong = QStringLiteral("Manufacturer data not correct");
const QString kTypeMissing = QStringLiteral("Arrester type not present in database");

// The gridRow becomes the reading's TempID, the key that saving later looks for.
void insertTemporaryReading(const EvaluationContext& ctx, std::int64_t serial, const QDateTime& timestamp, int t,
                            int v, const ResistiveValues& values, const Waveforms& waveforms, int gridRow) {
    db::LCDataTempRecord record;
    record.arrester = serial;
    record.myDate = timestamp;
    record.temp = t;
    record.voltage = v;
    record.resCurrent = static_cast<double>(values.resCurrent);
    record.stdCond = static_cast<double>(values.stdCond);
    record.recommended = values.recommended;
    record.measurements = encodeMeasurements(waveforms);
    record.tempId = gridRow;
    // The reading and the maker data it was evaluated with travel together to the saved table.
    db::Transaction transaction(ctx.db);
    db::TemporaryReadings(ctx.db).addResistive(record);
    db::ReadingSources(ctx.db).setTemporary(serial, gridRow, ctx.makerVersion);
    transaction.commit();
}

}  // namespace

bool evaluateResistiveRecord(const EvaluationContext& ctx, QByteArrayView data, int gridRow) {
    const auto record = decodeReadingRecord(data);
    // A record that cannot be decoded is dropped without a message.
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
    // An unregistered sensor gets mode 3 and the 50 Hz code so the analysis can still run; it is
    // refused later, in evaluateAgainstManufacturerData.
    int mode = 3;
    int frequency = kFrequencyCode50Hz;
    if (arrester) {
        mode = arrester->mode;
        frequency = arrester->frequency;
        if (!voltageInRange(record->voltage, mode, arrester->ratVoltage)) {
            // The reading is dropped when the answer is OK; any other answer goes on with the
            // out-of-range voltage.
            if (ctx.prompter.ask(Kind::Error, kVoltageOutOfRange, {Button::Ok}, {.escapeButton = Button::None}) == Button::Ok)
                return false;
        }
    }

    // An unparsable serial counts as 0 here.
    const bool highSerial = db::isHighSerial(serial.value_or(0));
    const std::optional<float> i3res = resistiveThirdHarmonic(waveforms, frequency, mode, highSerial);
    if (!i3res) {
        ctx.prompter.ask(Kind::Error, kManufacturerDataWrong, {Button::Ok});
        return false;
    }

    // The time is settled only after the analysis succeeded, so the user is not asked about a
    // reading that would fail anyway.
    const auto timestamp = readingTimeOrAsk(record->timestamp, ctx, kTimestampQuestion);
    if (!timestamp) return false;

    return evaluateAgainstManufacturerData(ctx, record->serialText, record->temperature, record->voltage, *i3res,
                                           *timestamp, gridRow, waveforms);
}

bool evaluateAgainstManufacturerData(const EvaluationContext& ctx, const QString& serialText, int t, int v,
                                     float i3res, const QDateTime& timestamp, int gridRow,
                                     const Waveforms& waveforms) {
    // The lookup is repeated because this function receives only the serial text.
    const auto serial = parseSerialNumber(serialText);
    const auto arrester = serial ? db::ArresterTable(ctx.db).findById(*serial) : std::nullopt;
    if (!arrester) {
        ctx.prompter.ask(Kind::Information, kSensorNotRegistered, {Button::Ok});
        return false;
    }

    const ConversionResult result = convertWithManufacturerData(ctx.manufacturer, *arrester, t, v, i3res);
    if (const auto* refusal = std::get_if<ConversionRefusal>(&result)) {
        // A missing type is told as information, any other refusal as an error.
        if (*refusal == ConversionRefusal::TypeMissing) ctx.prompter.ask(Kind::Information, kTypeMissing, {Button::Ok});
        else ctx.prompter.ask(Kind::Error, kManufacturerDataWrong, {Button::Ok});
        return false;
    }
    // A found arrester implies the serial parsed, so *serial holds a value.
    insertTemporaryReading(ctx, *serial, timestamp, t, v, std::get<ResistiveValues>(result), waveforms, gridRow);
    return true;
}

}  // namespace varnek
