#pragma once

#include "db/Records.h"

#include <QString>

#include <optional>

namespace varnek::admin {

// The four values of the arrester table that the administration window's inputs edit in place;
// the other fields are copied from plain inputs when the record is saved.
enum class BoundField { SysVoltage, RatVoltage, ArresterSerial, OpVoltage };

// The administration window's current sensor record and its edit state.
//
// Blank holds no record at all: text typed while nothing is shown can only ever start a new
// record, never change a stored one the user has not chosen.
class PendingSensor {
public:
    enum class State {
        Blank,    // no record
        Showing,  // a stored record, unchanged
        Editing,  // a stored record with changes not yet stored
        New,      // a record not yet stored
    };

    State state() const { return state_; }
    // A change waits to be stored or dropped.
    bool isPending() const { return state_ == State::Editing || state_ == State::New; }
    // The stored record behind Showing and Editing: the one Delete removes.
    const std::optional<db::ArresterRecord>& stored() const { return stored_; }

    // The record's current values. Meaningless while Blank.
    const db::ArresterRecord& record() const { return current_; }
    db::ArresterRecord& record() { return current_; }
    bool hasValue(BoundField field) const;

    void clear();
    void show(const db::ArresterRecord& stored);
    void startNew();
    // A user's edit: Showing becomes Editing, Blank becomes New; pending states stay.
    void beginEdit();
    // Drops the pending change: Editing returns to the stored values, New to Blank.
    void cancel();
    // Keeps the edited bound values, drops the edit and starts a new record holding them.
    void editToNew();

    // The text an input shows for a bound value (empty when unset or Blank).
    QString boundText(BoundField field) const;
    // Takes an input's text into the record; a different value starts editing (see beginEdit).
    // Returns the conversion message, leaving the record as it was, when a voltage input holds
    // no number.
    std::optional<QString> setBoundText(BoundField field, const QString& text);

private:
    State state_ = State::Blank;
    std::optional<db::ArresterRecord> stored_;
    db::ArresterRecord current_;
    bool hasSys_ = false;
    bool hasRat_ = false;
};

}  // namespace varnek::admin
