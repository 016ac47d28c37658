#pragma once

#include "evaluation/EvaluationContext.h"
#include "evaluation/Waveforms.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace varnek {

// Evaluates a resistive leakage reading ('K' record data with status 0, see ReadingRecord.h)
// and, on success, appends it to LCDATATEMP with TempID = gridRow. Returns true ("OK") or
// false ("ERROR"); every refusal the user must hear of goes through ctx.prompter.
//
// A frequency code other than 50 or 60 in the arrester record lets PPeriodException through:
// the receive dialogue cannot go on sensibly with such a database. DbError passes through too.
bool evaluateResistiveRecord(const EvaluationContext& ctx, QByteArrayView data, int gridRow);

// Converts the resistive third-harmonic current i3res (µA peak) with the manufacturer data of
// the sensor's arrester type and appends the LCDATATEMP record, or refuses with a message and
// stores nothing. t in °C, v in kV rms.
bool evaluateAgainstManufacturerData(const EvaluationContext& ctx, const QString& serialText, int t, int v,
                                     float i3res, const QDateTime& timestamp, int gridRow,
                                     const Waveforms& waveforms);

}  // namespace varnek
