#pragma once

#include "base/Prompter.h"
#include "db/Database.h"
#include "evaluation/ReceiveGridRow.h"

#include <QString>

#include <vector>

namespace varnek {

struct MeasurementSaveOutcome {
    // Indices into the grid rows, ascending, of the rows whose readings were handled: the window
    // removes them (from the highest down, or with removeGridRows).
    std::vector<int> rowsToRemove;
    // Text of the error that ended the action early, empty when none did. The row it happened on
    // stays in the grid and nothing of it was saved; whoever shows the action tells it, or the
    // user would take the readings for stored.
    QString failure;
    // Whether the user was already told of the failure (a refusal before anything was tried).
    bool failureShown = false;
};

// The receive window's "Save": asks "Do you want to save the measured arrester?" and, on Yes,
// saves the surges, the total and the resistive reading of every selected row whose column
// reads "OK", with `note` on the two readings. The readings of one row are saved in one
// transaction: an engine error keeps the whole row unsaved and ends the action. Selecting only the
// blank last row (empty identification) gives "No measurement selected".
MeasurementSaveOutcome saveSelectedMeasurement(const db::Database& db, Prompter& prompter,
                                               const ReceiveGridRows& rows, const std::vector<int>& selected,
                                               const QString& note);

// Removes the given rows (indices into `rows`, any order) as removeGridRow does.
void removeGridRows(ReceiveGridRows& rows, std::vector<int> indices);

}  // namespace varnek
