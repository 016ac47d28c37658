/*
 * Maps a record's status byte to its grid outcome, and removes rows from the receive grid's list
 * by index.
 */
#include "evaluation/ReceiveGridRow.h"

namespace varnek {

ReadingOutcome outcomeOfStatus(int status) {
    switch (status) {
    case 1: return ReadingOutcome::Instable;
    case 2: return ReadingOutcome::TemperatureLow;
    case 3: return ReadingOutcome::TemperatureHigh;
    case 4: return ReadingOutcome::CurrentLow;
    case 5: return ReadingOutcome::CurrentHigh;
    case 6: return ReadingOutcome::FieldLow;
    case 7: return ReadingOutcome::FieldHigh;
    case 8: return ReadingOutcome::None;
    // Status 0, negative values and anything above 8 all land here.
    default: return ReadingOutcome::UndefinedStatus;
    }
}

bool removeGridRow(ReceiveGridRows& rows, int row) {
    // The bounds test runs before erase, so for three rows an index of 3 or -1 returns false and
    // leaves the list as it is.
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    rows.erase(rows.begin() + row);
    return true;
}

}  // namespace varnek
