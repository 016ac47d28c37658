/*
 * Turns a decoded total leakage record into one temporary reading. The timestamp comes from the
 * record, or from the computer clock when the user agrees. The serial number selects the
 * arrester's frequency code. The current is the peak above the mean of one period of samples,
 * scaled by the serial-number range, and then stored with the grid row as its key.
 */
#include "evaluation/TotalEvaluation.h"

#include "db/ArresterTable.h"
#include "db/Readings.h"
#include "evaluation/ReadingTime.h"

#include <algorithm>

namespace varnek {

namespace {

const QString kTimestampQuestion = QStringLiteral(
    "Total leakage measurement: Erraneous timestamp. Do you want to use computer time instead?");

// Counts to mA of the current channel; products rather than quotients, as the stored values
// were computed.
constexpr double kCountsToMilliampere = 0.003125;          // 1 / 320
constexpr double kHighSerialCountsToMilliampere = 1.0 / 2237.0;

}  // namespace

TotalLeakagePeak totalLeakagePeak(const ReadingRecord::Samples& samples, int frequencyCode) {
    const int n = samplesPerPeriod(frequencyCode);
    // This also keeps sum / n from dividing by zero.
    if (n <= 0) return {};
    int sum = 0;
    int peak = 0;
    for (int j = 0; j < n; ++j) {
        // Only the first period is read, so the samples must hold at least n values.
        const int x = samples[static_cast<std::size_t>(j)];
        sum += x;
        peak = std::max(peak, x);
    }
    // The integer division truncates: a sum of 1001 over n = 10 gives a mean of 100. Because peak
    // starts at 0, it is never below 0.
    return {sum / n, peak};
}

float totalLeakageCurrent(const ReadingRecord::Samples& samples, int frequencyCode, bool highSerial) {
    const TotalLeakagePeak p = totalLeakagePeak(samples, frequencyCode);
    const double scale = highSerial ? kHighSerialCountsToMilliampere : kCountsToMilliampere;
    // For example, a peak of 2100 and a mean of 2000 give 100 counts, which is 0.3125 mA at 1/320,
    // or about 0.0447 mA at 1/2237 for a high serial number.
    return static_cast<float>(static_cast<double>(p.peak - p.mean) * scale);
}

bool evaluateTotalRecord(const EvaluationContext& ctx, QByteArrayView data, int gridRow) {
    const auto record = decodeReadingRecord(data);
    if (!record) return false;

    const auto timestamp = readingTimeOrAsk(record->timestamp, ctx, kTimestampQuestion);
    if (!timestamp) return false;

    const auto serial = parseSerialNumber(record->serialText);
    if (!serial) return false;
    const auto arrester = db::ArresterTable(ctx.db).findById(*serial);
    const int frequency = arrester ? arrester->frequency : kFrequencyCode50Hz;

    const float totCurrent = totalLeakageCurrent(record->current, frequency, db::isHighSerial(*serial));
    return storeTotalReading(ctx.db, record->serialText, record->temperature, record->voltage, totCurrent,
                             *timestamp, gridRow);
}

bool storeTotalReading(const db::Database& db, const QString& serialText, int t, int v, float totCurrent,
                       const QDateTime& timestamp, int gridRow) {
    // The text is parsed here again because callers may store a reading without going through
    // evaluateTotalRecord.
    const auto serial = parseSerialNumber(serialText);
    if (!serial) return false;
    db::TotalLeakageTempRecord record;
    record.arrester = *serial;
    record.myDate = timestamp;
    record.temp = t;
    record.voltage = v;
    record.totCurrent = static_cast<double>(totCurrent);
    record.tempId = gridRow;
    db::TemporaryReadings(db).addTotal(record);
    return true;
}

}  // namespace varnek
