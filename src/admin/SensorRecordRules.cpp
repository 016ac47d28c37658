/*
 * Turns the administration window's inputs into a stored, changed or deleted sensor record. save
 * first pushes the four bound texts into the PendingSensor. It then checks the required inputs,
 * the rated voltage and the voltage ratio, and asks the add-or-change and reset questions. Next it
 * copies the remaining inputs into the pending record and hands it to store, which stamps it and
 * inserts or updates it under a write lock. remove deletes the stored sensor's surges, readings
 * and record in one transaction, and both paths clear the pending sensor only after the database
 * accepted the change.
 */
#include "admin/SensorRecordRules.h"

#include "admin/AdminTexts.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Readings.h"
#include "db/StaPosPha.h"
#include "db/Surges.h"

#include <cmath>

namespace varnek::admin {

namespace {

using Button = Prompter::Button;
using Kind = Prompter::Kind;

// The order in which save pushes the bound texts; the first text refused stops the loop and is
// reported as the field at fault, and the texts after it are not pushed.
constexpr BoundField kBoundFields[] = {BoundField::SysVoltage, BoundField::RatVoltage,
                                       BoundField::ArresterSerial, BoundField::OpVoltage};

// Picks the input text that belongs to a bound field; the return after the switch is reached only
// by enum values outside the four cases and yields the system voltage text.
const QString& boundInput(const SensorInputs& in, BoundField field) {
    switch (field) {
    case BoundField::SysVoltage: return in.sysVoltage;
    case BoundField::RatVoltage: return in.ratVoltage;
    case BoundField::ArresterSerial: return in.arresterSerial;
    case BoundField::OpVoltage: return in.opVoltage;
    }
    return in.sysVoltage;
}

// Help topic passed with the delete question.
constexpr int kDeleteHelp = 44;

// A question whose Yes destroys data: Enter and Esc answer No.
Prompter::Options destroying(int helpTopic = 0) {
    Prompter::Options options;
    options.defaultButton = Button::No;
    options.escapeButton = Button::No;
    options.helpTopic = helpTopic;
    return options;
}

}  // namespace

// Any other text, an empty one included, gives nothing, which save treats as three phases (and,
// for the frequency, as 50 Hz).
std::optional<int> phasesOfChoice(const QString& choice) {
    if (choice == texts::kOnePhase) return 1;
    if (choice == texts::kThreePhase) return 3;
    return std::nullopt;
}

std::optional<int> frequencyOfChoice(const QString& choice) {
    if (choice == texts::kHz50) return 50;
    if (choice == texts::kHz60) return 60;
    return std::nullopt;
}

bool SensorRecordRules::ratioAccepted(double sysVoltage, double ratVoltage, int mode) {
    // Single-precision operands, a wider intermediate, and a single-precision result compared
    // with the exact bounds: 0.4 and 0.9 themselves pass.
    const float sys = static_cast<float>(sysVoltage);
    const float rat = static_cast<float>(ratVoltage);
    // Example: system 20, mode 3, rated 18 gives 20 / 1.732 / 18 ≈ 0.64, accepted; with mode 1 it
    // is about 1.11, refused.
    const float u = static_cast<float>(static_cast<long double>(sys) / std::sqrt(static_cast<long double>(mode)) / rat);
    // A NaN quotient fails the >= test and is refused.
    return !(u > 0.9) && u >= 0.4;
}

SaveResult SensorRecordRules::save(const SensorInputs& in, PendingSensor& pending, Prompter& prompter) const {
    // The bound inputs write into the record no later than now.
    for (BoundField field : kBoundFields) {
        // Bound texts go in before any other check, so a save that then stops on an empty input or
        // a refused ratio still keeps the values typed.
        if (std::optional<QString> error = pending.setBoundText(field, boundInput(in, field))) {
            prompter.error(*error);
            return {SaveOutcome::BadValue, field};
        }
    }

    // Each listed input must be non-empty; the phase and frequency choices, the arrester serial
    // and the operating voltage are not required.
    for (const QString* required : {&in.station, &in.pos, &in.phase, &in.sysVoltage, &in.type, &in.ratVoltage,
                                    &in.serial}) {
        if (required->isEmpty()) {
            prompter.inform(texts::kIncomplete);
            return {SaveOutcome::Incomplete, {}};
        }
    }
    if (pending.state() == PendingSensor::State::Blank) return {SaveOutcome::Unchanged, {}};

    // An unmade or unknown choice takes the defaults: anything but one phase is mode 3, anything
    // but 60 Hz is 50.
    const int mode = in.phases == 1 ? 1 : 3;
    const int frequency = in.frequency == 60 ? 60 : 50;

    const db::ArresterRecord& values = pending.record();
    // Checked before the ratio so it never divides by zero; the record stays pending and the rated
    // voltage can be corrected.
    if (values.ratVoltage == 0) {
        prompter.error(texts::kRatedZero);
        return {SaveOutcome::RatedZero, {}};
    }
    if (!ratioAccepted(values.sysVoltage, values.ratVoltage, mode)) {
        prompter.error(texts::kRatio);
        // Unlike every other refusal in save, a refused ratio drops the pending change.
        pending.cancel();
        return {SaveOutcome::RatioRefused, {}};
    }

    if (pending.state() == PendingSensor::State::Editing) {
        // Add turns the edit into a new record, Change keeps it an edit, and Cancel or any other
        // answer ends the save with nothing written.
        const Button answer = prompter.ask(Kind::Confirmation, texts::kAddQuestion,
                                           {Button::Add, Button::Change, Button::Cancel});
        if (answer == Button::Add) pending.editToNew();
        else if (answer != Button::Change) return {SaveOutcome::Cancelled, {}};
    }
    // While the state is still Editing, store will update the stored record in place, so the reset
    // warning must be answered Yes; Enter or Esc answer No.
    if (pending.state() == PendingSensor::State::Editing &&
        prompter.ask(Kind::Warning, texts::kResetWarning, {Button::Yes, Button::No}, destroying()) != Button::Yes)
        return {SaveOutcome::Declined, {}};
    if (!pending.isPending()) return {SaveOutcome::Unchanged, {}};

    // The same record whose voltages were checked above; the other inputs are copied in only after
    // every question, so a cancelled or declined save changes none of them.
    db::ArresterRecord& record = pending.record();
    record.station = in.station;
    record.pos = in.pos;
    record.phase = in.phase;
    record.staPosPha = db::composeStaPosPha(in.station, in.pos, in.phase);
    record.type = in.type;
    record.mode = mode;
    record.frequency = frequency;
    bool wholeNumber = false;
    // The serial must parse as a whole number after trimming blanks; on failure the fields above
    // are already copied and the record stays pending.
    const qlonglong id = in.serial.trimmed().toLongLong(&wholeNumber);
    if (!wholeNumber) {
        prompter.error(texts::notAWholeNumber(in.serial));
        return {SaveOutcome::StoreRefused, {}};
    }
    record.id = id;

    return store(pending, prompter) ? SaveResult{SaveOutcome::Stored, {}} : SaveResult{SaveOutcome::StoreRefused, {}};
}

bool SensorRecordRules::store(PendingSensor& pending, Prompter& prompter) const {
    db::ArresterRecord& record = pending.record();
    // The start of the sensor's shown history: every store sets it anew.
    const QDateTime now = clock_();
    // Drops the milliseconds, keeping the clock's date and whole seconds.
    record.updated = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    try {
        // The write lock is held as a local for the whole try block, so the insert or update runs
        // under it.
        const auto writer = db_.lockForWriting(QStringLiteral("saving a sensor"));
        const db::ArresterTable table(db_);
        // A new record is inserted; any other is updated by the id it is stored under, while the
        // record carries the serial as typed.
        if (pending.state() == PendingSensor::State::New) table.insert(record);
        else table.update(pending.stored()->id, record);
    } catch (const db::DbError& e) {
        // A key violation means the typed serial is already in use; any other error is shown as
        // its own text, and the pending record is kept for another try.
        prompter.warn(e.isKeyViolation() ? texts::kSerialUsed : e.text());
        return false;
    }
    pending.clear();
    return true;
}

DeleteOutcome SensorRecordRules::remove(PendingSensor& pending, Prompter& prompter) const {
    // Only a stored sensor is deleted, by the serial number it is stored under: a serial typed
    // over it, or a new record, must not take another sensor's measurements with it.
    if (!pending.stored()) return DeleteOutcome::NothingShown;
    const std::int64_t id = pending.stored()->id;
    // The question names the stored serial, the same one that is deleted.
    if (prompter.ask(Kind::Confirmation, texts::deleteQuestion(QString::number(id)), {Button::Yes, Button::No},
                     destroying(kDeleteHelp)) != Button::Yes)
        return DeleteOutcome::Declined;
    try {
        const auto writer = db_.lockForWriting(QStringLiteral("deleting a sensor"));
        // Surges, readings and the record go in one transaction; a DbError before commit skips the
        // commit, is shown, and leaves the pending sensor as it was.
        db::Transaction transaction(db_);
        db::Surges(db_).removeSensor(id);
        db::Readings(db_).removeSensor(id);
        db::ArresterTable(db_).remove(id);
        transaction.commit();
    } catch (const db::DbError& e) {
        prompter.error(e.text());
        return DeleteOutcome::Failed;
    }
    pending.clear();
    return DeleteOutcome::Deleted;
}

}  // namespace varnek::admin
