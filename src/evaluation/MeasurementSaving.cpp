/*
 * Carries out the receive window's save over the selected grid rows. The selection is cleaned and
 * confirmed once, then each row is saved in ascending order, each in its own transaction. The
 * first exception stops the loop, and its text goes into the outcome. Rows saved before it stay
 * saved and are listed for removal, which removeGridRows does from the highest index down.
 */
#include "evaluation/MeasurementSaving.h"

#include "evaluation/ReadingSaving.h"
#include "evaluation/SurgeSaving.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace varnek {

namespace {

using Button = Prompter::Button;

// True only for the grid's last row when its identification is empty; such a row is never saved.
bool isBlankLastRow(const ReceiveGridRows& rows, int index) {
    return index == static_cast<int>(rows.size()) - 1 && rows[static_cast<std::size_t>(index)].identificationEmpty();
}

void saveRow(const db::Database& db, Prompter& prompter, const ReceiveGridRow& row, const QString& note) {
    // A row with nothing received in order (an unrecognised sensor among them) has nothing to
    // store; it is only taken out of the grid, and later selected rows are still saved.
    if (!row.anythingToSave()) return;
    // Past the early return there is something to store, so a missing serial or resistive record
    // is an error; it is thrown before the transaction is opened.
    if (!row.serial || !row.hasResistiveRecord())
        throw std::invalid_argument(QStringLiteral("Row with serial \"%1\" and receive number \"%2\" cannot be saved")
                                        .arg(row.serialText)
                                        .arg(row.receiveNo)
                                        .toStdString());

    // Commit comes only after all three saves; an exception from any of them skips it.
    db::Transaction transaction(db);
    if (row.surge == ReadingOutcome::Ok) saveSurges(db, *row.serial, row.receiveNo);
    if (row.total == ReadingOutcome::Ok) saveTotalReading(db, prompter, *row.serial, row.receiveNo, note);
    if (row.resistive == ReadingOutcome::Ok) saveResistiveReading(db, prompter, *row.serial, row.receiveNo, note);
    transaction.commit();
}

}  // namespace

MeasurementSaveOutcome saveSelectedMeasurement(const db::Database& db, Prompter& prompter,
                                               const ReceiveGridRows& rows, const std::vector<int>& selected,
                                               const QString& note) {
    // Out-of-range indices and the blank last row are dropped, then sorting and unique give each
    // row once in ascending order. For example, with four rows (none blank), {3, 1, 3, 7} becomes
    // {1, 3}.
    std::vector<int> chosen;
    for (int index : selected)
        if (index >= 0 && index < static_cast<int>(rows.size()) && !isBlankLastRow(rows, index))
            chosen.push_back(index);
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

    MeasurementSaveOutcome outcome;
    if (chosen.empty()) {
        prompter.inform(QStringLiteral("No measurement selected"));
        return outcome;
    }
    // Any answer but Yes, Cancel included, returns an empty outcome with nothing saved.
    if (prompter.ask(Prompter::Kind::Confirmation, QStringLiteral("Do you want to save the measured arrester?"),
                     {Button::Yes, Button::No, Button::Cancel}) != Button::Yes)
        return outcome;

    QStringList unshown;
    for (int index : chosen) {
        const ReceiveGridRow& row = rows[static_cast<std::size_t>(index)];
        try {
            saveRow(db, prompter, row, note);
        } catch (const std::exception& e) {
            outcome.failure = QString::fromUtf8(e.what());
            break;
        }
        outcome.rowsToRemove.push_back(index);
        // Rows with nothing to save are removed without being stored, so they are not reported
        // here.
        if (row.hasUnshownReading() && row.anythingToSave())
            unshown << QStringLiteral("%1 (%2): taken %3, registration last changed %4")
                           .arg(row.serialText, row.staPosPha.value_or(QString()),
                                row.unshownReadingAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                row.sensorUpdated.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    // Stored, yet no window will show them: said in plain words, or the user looks for them in vain.
    if (!unshown.isEmpty())
        prompter.inform(QStringLiteral("Stored, but not shown: %1 taken no later than the last change of the "
                                       "sensor's registration, and a sensor's history starts there.\n\n%2")
                            .arg(unshown.size() == 1 ? QStringLiteral("this reading was") : QStringLiteral("these readings were"),
                                 unshown.join(QLatin1Char('\n'))));
    return outcome;
}

void removeGridRows(ReceiveGridRows& rows, std::vector<int> indices) {
    // Removing in descending order keeps the lower indices pointing at the same rows. Unique drops
    // repeats that would otherwise remove a second, different row.
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int index : indices) removeGridRow(rows, index);
}

}  // namespace varnek
