#pragma once

#include "evaluation/EvaluationContext.h"
#include "evaluation/ReadingRecord.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace varnek {

// Mean and largest sample of the first period, in whole counts (the mean truncated). A frequency
// code other than 50 or 60 has no period: both are 0.
struct TotalLeakagePeak {
    int mean = 0;
    int peak = 0;
};
TotalLeakagePeak totalLeakagePeak(const ReadingRecord::Samples& samples, int frequencyCode);

// Peak of the current above its mean, mA: counts / 320, or / 2237 for a high serial number.
float totalLeakageCurrent(const ReadingRecord::Samples& samples, int frequencyCode, bool highSerial);

// Evaluates a total leakage reading ('F' record data with status 0, see ReadingRecord.h) and
// appends it to TOTALLEAKAGETEMP with TempID = gridRow. Returns true ("OK") or false ("ERROR").
// A sensor that is not registered is evaluated at 50 Hz; a serial text that is no number cannot
// be stored and gives false.
bool evaluateTotalRecord(const EvaluationContext& ctx, QByteArrayView data, int gridRow);

// Appends one TOTALLEAKAGETEMP record; false only when the serial text is no number.
bool storeTotalReading(const db::Database& db, const QString& serialText, int t, int v, float totCurrent,
                       const QDateTime& timestamp, int gridRow);

}  // namespace varnek
