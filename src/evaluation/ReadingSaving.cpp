/*
 * Saves one temporary reading, resistive or total, into its permanent table. The two public
 * functions differ only in the ReadingTexts they hand to moveReading. moveReading finds the first
 * pending reading for the serial and TempID, refuses it when a reading of that date is already
 * stored, and otherwise moves it with the note and commits.
 */
#include "evaluation/ReadingSaving.h"

#include "db/Readings.h"

namespace varnek {

namespace {

// What differs between the two readings for the user: their texts.
struct ReadingTexts {
    // Selects both the temporary table and the permanent table that the look-ups and the move work
    // on.
    db::ReadingKind kind;
    const char* nothingText;
    const char* alreadyText;
};

// Fixed wording for each kind, so that the refusals are worded alike for both.
const ReadingTexts kResistive{
    db::ReadingKind::Resistive,
    "No resistive leakage measurement to be saved",
    "Resistive leakage measurement already saved",
};

const ReadingTexts kTotal{
    db::ReadingKind::Total,
    "No total leakage measurement to be saved",
    "Total leakage measurement already saved",
};

ReadingSaveResult moveReading(const ReadingTexts& kind, const db::Database& db, Prompter& prompter,
                              std::int64_t serial, int tempId, const QString& note) {
    // The look-ups belong to the transaction too, so nothing can slip in between the duplicate
    // test and the copy.
    db::Transaction transaction(db);

    const db::TemporaryReadings temporary(db);
    // Only the first pending reading of the serial and TempID is considered; nothing is found when
    // none exists.
    const auto pending = temporary.firstPending(kind.kind, serial, tempId);
    if (!pending) {
        prompter.inform(QString::fromLatin1(kind.nothingText));
        // Returning without commit leaves the transaction uncommitted, so nothing is changed.
        return ReadingSaveResult::NothingToSave;
    }
    // The duplicate test is on the pending reading's date, not its TempID: two receives of one
    // reading are refused the second time.
    if (db::Readings(db).contains(kind.kind, serial, pending->myDate)) {
        prompter.inform(QString::fromLatin1(kind.alreadyText));
        return ReadingSaveResult::AlreadySaved;
    }

    // The row is found by its rowid from the look-up, inside the same transaction.
    temporary.moveToSaved(kind.kind, pending->rowid, note);
    transaction.commit();
    return ReadingSaveResult::Saved;
}

}  // namespace

ReadingSaveResult saveResistiveReading(const db::Database& db, Prompter& prompter, std::int64_t serial,
                                       int tempId, const QString& note) {
    return moveReading(kResistive, db, prompter, serial, tempId, note);
}

ReadingSaveResult saveTotalReading(const db::Database& db, Prompter& prompter, std::int64_t serial, int tempId,
                                   const QString& note) {
    return moveReading(kTotal, db, prompter, serial, tempId, note);
}

}  // namespace varnek
