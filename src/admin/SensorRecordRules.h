#pragma once

#include "admin/PendingSensor.h"
#include "admin/SensorInputs.h"
#include "base/Clock.h"
#include "base/Prompter.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace varnek::db {
class Database;
}

namespace varnek::admin {

// How Save ended; the window turns it into its next state and focus.
enum class SaveOutcome {
    Stored,            // the record is in the table; nothing is shown any more
    BadValue,          // a voltage input holds no number (see SaveResult::field)
    Incomplete,        // a required input is empty
    RatedZero,         // rated voltage 0: no ratio; the record stays pending
    RatioRefused,      // the pending change was dropped
    Cancelled,         // "Cancel" in the add-or-change question
    Declined,          // "No" to the reset warning
    Unchanged,         // nothing to store
    StoreRefused,      // serial number or table refused; the record stays pending
};

struct SaveResult {
    SaveOutcome outcome;
    std::optional<BoundField> field;  // the input at fault for BadValue
};

enum class DeleteOutcome { Deleted, Declined, NothingShown, Failed };

// Storing and deleting sensor records of `arrester.DB`: what is checked, what is asked, what is
// written. Every value reaches the engine as a bound parameter.
class SensorRecordRules {
public:
    SensorRecordRules(const db::Database& db, Clock clock) : db_(db), clock_(std::move(clock)) {}

    // Save of the administration window: `inputs` are its texts, `pending` its current record.
    SaveResult save(const SensorInputs& inputs, PendingSensor& pending, Prompter& prompter) const;

    // Delete of the shown sensor, with its measurements, in one transaction.
    DeleteOutcome remove(PendingSensor& pending, Prompter& prompter) const;

    // u = system voltage / sqrt(mode) / rated voltage in single precision, accepted from 0.4 to 0.9.
    static bool ratioAccepted(double sysVoltage, double ratVoltage, int mode);

private:
    bool store(PendingSensor& pending, Prompter& prompter) const;

    const db::Database& db_;
    Clock clock_;
};

}  // namespace varnek::admin
