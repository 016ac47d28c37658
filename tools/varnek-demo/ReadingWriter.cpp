/*
 * Pushes each simulated reading through the program's own receive path. The synthesised record
 * bytes are evaluated into grid row 1 of the temporary tables and then saved with the note. Any
 * refusal, question or synthesis warning becomes a DemoError.
 */
#include "ReadingWriter.h"

#include "DemoError.h"

#include "SensorReading.h"
#include "evaluation/ReadingSaving.h"
#include "evaluation/ResistiveEvaluation.h"
#include "evaluation/TotalEvaluation.h"

namespace varnek::demo {

namespace {

// One reading at a time passes through the temporary tables, always in the first grid row.
constexpr int kGridRow = 1;

QByteArrayView view(const Bytes& bytes) {
    // The view borrows the bytes, so they must outlive the evaluation call.
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

ReadingWriter::ReadingWriter(const db::Database& db, const LeakageConversion& conversion)
    : db_(db), context_{db, conversion.lookup(), prompter_, [] { return QDateTime::currentDateTime(); }} {}

void ReadingWriter::write(const sim::SensorSpec& reading, const QString& note) {
    const sim::SensorReading bytes = sim::synthesiseReading(reading);
    const std::int64_t serial = reading.serial.toLongLong();
    // The steps short-circuit: a failed evaluation or save skips the steps after it.
    const bool ok = evaluateResistiveRecord(context_, view(bytes.resistiveRecord), kGridRow) &&
                    evaluateTotalRecord(context_, view(bytes.totalRecord), kGridRow) &&
                    saveResistiveReading(db_, prompter_, serial, kGridRow, note) == ReadingSaveResult::Saved &&
                    saveTotalReading(db_, prompter_, serial, kGridRow, note) == ReadingSaveResult::Saved;
    // A prompt raised by the program or a synthesis warning counts as a refusal even when every
    // step succeeded. The error dates the reading from timestamp fields 1..3.
    if (!ok || !prompter_.asked().empty() || !bytes.warnings.isEmpty()) {
        QStringList why = bytes.warnings;
        for (const auto& asked : prompter_.asked()) why << asked.text;
        throw DemoError(QStringLiteral("The program refused the demo reading of sensor %1 at %2: %3")
                            .arg(reading.serial)
                            .arg(QStringLiteral("%1-%2-%3")
                                     .arg(reading.timestamp[1], 2, 10, QLatin1Char('0'))
                                     .arg(reading.timestamp[2], 2, 10, QLatin1Char('0'))
                                     .arg(reading.timestamp[3], 2, 10, QLatin1Char('0')))
                            .arg(why.join(QStringLiteral("; "))));
    }
}

}  // namespace varnek::demo
