/*
 * Keeps two copies of the administration window's sensor record, the stored one the user chose and
 * the current values the inputs edit, with a state that tells whether they differ or whether
 * anything is shown at all. Inputs read through boundText and write through setBoundText, which
 * changes the state only when a value really changes.
 */
#include "admin/PendingSensor.h"

#include "admin/InputRules.h"

namespace varnek::admin {

bool PendingSensor::hasValue(BoundField field) const {
    if (state_ == State::Blank) return false;
    switch (field) {
    // Voltages are plain numbers with no empty value, so hasSys_ and hasRat_ tell an unset voltage
    // from a stored 0.
    case BoundField::SysVoltage: return hasSys_;
    case BoundField::RatVoltage: return hasRat_;
    case BoundField::ArresterSerial: return !current_.aId.isEmpty();
    case BoundField::OpVoltage: return current_.opVoltage.has_value();
    }
    return false;
}

void PendingSensor::clear() {
    state_ = State::Blank;
    stored_.reset();
    current_ = {};
    hasSys_ = hasRat_ = false;
}

void PendingSensor::show(const db::ArresterRecord& stored) {
    state_ = State::Showing;
    stored_ = stored;
    current_ = stored;
    hasSys_ = hasRat_ = true;
}

void PendingSensor::startNew() {
    clear();
    // clear runs first, so a new record never keeps stored_ and Delete has nothing to remove.
    state_ = State::New;
}

void PendingSensor::beginEdit() {
    if (state_ == State::Showing) state_ = State::Editing;
    else if (state_ == State::Blank) startNew();
}

void PendingSensor::cancel() {
    if (state_ == State::Editing) show(*stored_);
    else if (state_ == State::New) clear();
}

void PendingSensor::editToNew() {
    // Copied before startNew, which empties current_; only the four bound values reach the new
    // record.
    const db::ArresterRecord edited = current_;
    const bool sys = hasSys_;
    const bool rat = hasRat_;
    startNew();
    current_.sysVoltage = edited.sysVoltage;
    current_.ratVoltage = edited.ratVoltage;
    current_.opVoltage = edited.opVoltage;
    current_.aId = edited.aId;
    hasSys_ = sys;
    hasRat_ = rat;
}

QString PendingSensor::boundText(BoundField field) const {
    if (!hasValue(field)) return {};
    switch (field) {
    case BoundField::SysVoltage: return numberText(current_.sysVoltage);
    case BoundField::RatVoltage: return numberText(current_.ratVoltage);
    case BoundField::ArresterSerial: return current_.aId;
    case BoundField::OpVoltage: return numberText(*current_.opVoltage);
    }
    return {};
}

std::optional<QString> PendingSensor::setBoundText(BoundField field, const QString& text) {
    // Unchanged text starts no edit, even where the input only echoes the record.
    if (text == boundText(field)) return std::nullopt;
    if (field == BoundField::ArresterSerial) {
        beginEdit();
        current_.aId = text;
        return std::nullopt;
    }
    QString error;
    const std::optional<double> value = parseNumber(text, &error);
    // A bad number returns before beginEdit, so the state and the record stay as they were.
    if (!error.isEmpty()) return error;
    // "132.0" typed over a shown 132 is the same value: no edit.
    if (value && hasValue(field) && numberText(*value) == boundText(field)) return std::nullopt;
    if (!value && !hasValue(field)) return std::nullopt;
    beginEdit();
    switch (field) {
    case BoundField::SysVoltage:
        // Emptying a shown 132 leaves hasSys_ false and sysVoltage 0, and the record turns
        // Editing.
        hasSys_ = value.has_value();
        current_.sysVoltage = value.value_or(0);
        break;
    case BoundField::RatVoltage:
        hasRat_ = value.has_value();
        current_.ratVoltage = value.value_or(0);
        break;
    case BoundField::OpVoltage: current_.opVoltage = value; break;
    case BoundField::ArresterSerial: break;
    }
    return std::nullopt;
}

}  // namespace varnek::admin
