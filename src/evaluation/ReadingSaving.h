#pragma once

#include "base/Prompter.h"
#include "db/Database.h"

#include <QString>

#include <cstdint>

namespace varnek {

enum class ReadingSaveResult {
    Saved,          // moved from the temporary table to the permanent one
    NothingToSave,  // no temporary reading of that arrester and TempID ("No ... to be saved")
    AlreadySaved,   // a reading of that arrester and date is stored already; the temporary one stays
};

// Longest note the reading tables keep.
inline constexpr int kNoteMaxLength = 20;

// Moves the resistive reading of `serial` with TempID `tempId` from LCDATATEMP into LCDATA with
// `note`. The move is one transaction: the reading is in exactly one of the two tables whatever
// happens. Refusals are told through `prompter` (information, OK). Engine errors throw DbError.
ReadingSaveResult saveResistiveReading(const db::Database& db, Prompter& prompter, std::int64_t serial,
                                       int tempId, const QString& note);

// The same for the total leakage reading: TOTALLEAKAGETEMP into TOTALLEAKAGE (Voltage is not kept).
ReadingSaveResult saveTotalReading(const db::Database& db, Prompter& prompter, std::int64_t serial, int tempId,
                                   const QString& note);

}  // namespace varnek
