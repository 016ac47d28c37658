#pragma once

#include "db/EngineProgress.h"
#include "db/Schema.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>

namespace varnek::db {

// A Paradox table of an earlier installation taken in as one of our tables. Its fields are held
// against ours by name (without regard to case) and kind before any record is read:
//   our whole numbers      short, long integer, autoincrement, number (whole values only); a
//                          sensor serial number (ID, Arrester) also as alpha digits, the form
//                          in which the last surges find their sensor
//   our real numbers       number, currency, short, long integer, BCD
//   MyDate, UPDATED        timestamp, or date (taken at midnight)
//   our other text         alpha, memo, formatted memo
//   Measurements           binary blob, bytes
// Every field of ours must be there, MODEMNO excepted (never read); fields beyond ours are left
// behind. Each record's values are then checked as an archive's are (db::FieldRules) and written
// into a new file that our own schema code creates.
class ParadoxTableCopy {
public:
    // Called for a record that is left out, with its 1-based number and the reason; when none is
    // given, the first such record refuses the whole table.
    using Skipped = std::function<void(int record, const QString& reason)>;

    struct Result {
        QString problem;          // why the table is refused; empty when it was copied
        std::int64_t copied = 0;  // records written
        std::int64_t skipped = 0;
        std::map<std::int64_t, std::int64_t> perSensor;  // records written per serial number
    };

    // Why the fields of the Paradox table at `paradoxPath` do not fit `table`; empty when they
    // do. Throws nothing.
    static QString layoutProblem(const QString& paradoxPath, Table table);

    // Copies the Paradox table at `paradoxPath` into the new file `target`. `target` is removed
    // when the copy does not finish. With `skipped`, a reading whose sensor and date are taken
    // already and a sensor whose serial number is, are left out as well.
    static Result copy(const QString& paradoxPath, Table table, const QString& target, const ProgressSpan& progress,
                       const Skipped& skipped = {});
};

}  // namespace varnek::db
