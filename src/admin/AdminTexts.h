/*
 * Holds the user-facing captions and messages of the administration as named QString constants,
 * plus small functions that build messages around a given text. Being C++17 inline variables, each
 * constant has one definition shared by every file that includes this header.
 */
#pragma once

#include <QString>

namespace varnek::admin {

// The administration's own texts: captions and messages the users know by heart.
namespace texts {

inline const QString kIncomplete = QStringLiteral("Input information is incomplete!");
// Only the wording of the range is here; no check in this header uses 0.4 or 0.9.
inline const QString kRatio = QStringLiteral("0.4 < System Voltage/Rated Voltage < 0.9");
inline const QString kRatedZero =
    QStringLiteral("Rated voltage 0 is not possible: System Voltage/Rated Voltage cannot be computed.");
inline const QString kAddQuestion =
    QStringLiteral("Do you want to add a new sensor or \nchange an existing sensor?");
inline const QString kResetWarning = QStringLiteral(
    "The previously stored information for an existing sensor has been changed. Saving will 'reset' "
    "the existing datafile. The previously stored measurements for the selected sensor will no longer "
    "be available. \n \n Do you wish to proceed?");
inline const QString kSerialUsed = QStringLiteral("Serial number already exist");
inline const QString kCharacters = QStringLiteral("only the following letters are allowed: \n0-9, A-Z and a-z");
inline const QString kTypeUnknown = QStringLiteral("Arrester manufacturer data does not exist");
inline const QString kPostOnClose = QStringLiteral("Post changes before closing?");

// The id goes right after "Deleting: " and the warning follows on a new line; an id of A12 gives
// "Deleting: A12" followed by the question.
inline QString deleteQuestion(const QString& id) {
    return QStringLiteral("Deleting: ") + id +
           QStringLiteral("\nAre you sure? Deleting this record will remove all measurement data.");
}
// What the table says about a text that a number field cannot take.
inline QString notANumber(const QString& text) {
    // arg fills %1 with the rejected text as typed; "1,5" becomes "'1,5' is not a valid number."
    return QStringLiteral("'%1' is not a valid number.").arg(text);
}
inline QString notAWholeNumber(const QString& text) {
    return QStringLiteral("'%1' is not a valid whole number.").arg(text);
}

// Captions for the phase count and the mains frequency, kept as text to show and compare, not as
// numbers.
inline const QString kThreePhase = QStringLiteral("3-phase");
inline const QString kOnePhase = QStringLiteral("1-phase");
inline const QString kHz50 = QStringLiteral("50");
inline const QString kHz60 = QStringLiteral("60");

}  // namespace texts
}  // namespace varnek::admin
