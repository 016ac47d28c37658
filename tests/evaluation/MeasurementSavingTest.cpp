// The receive window's "Save" as a core action over grid rows, and the removal of grid rows.
#include "SavingFixture.h"

#include "evaluation/MeasurementSaving.h"

namespace varnek::test {
namespace {

using Button = Prompter::Button;

// The confirmation in the form messages() gives. Every save that gets past the selection check
// shows it first.
const std::string kConfirm = "confirm|Do you want to save the measured arrester?|Yes,No,Cancel";
// The same moment as RecordSpec's default stamp.
const QString kDate = QStringLiteral("2024-06-15 10:30:05");

using O = ReadingOutcome;

// A received sensor's row; an empty identification is an unregistered sensor.
ReceiveGridRow gridRow(const char* staPosPha, O res, O tot, O surge, std::int64_t serial, int receiveNo) {
    ReceiveGridRow r;
    // An empty argument leaves staPosPha unset, not set to an empty text.
    if (*staPosPha) r.staPosPha = QString::fromLatin1(staPosPha);
    r.resistive = res;
    r.total = tot;
    r.surge = surge;
    r.serial = serial;
    // The decimal text of serial. Tests that break a row change the two separately.
    r.serialText = QString::number(serial);
    r.receiveNo = receiveNo;
    return r;
}

// Default-constructed: no identification and no serial, like the grid's trailing row.
const ReceiveGridRow kBlank;

class MeasurementSavingTest : public SavingFixture {
protected:
    // Three received sensors and the blank row the grid ends with.
    ReceiveGridRows rows{gridRow("Osl_L12_R__", O::Ok, O::Ok, O::Ok, 10500001, 1),
                         gridRow("Osl_L12_S__", O::CurrentHigh, O::Ok, O::None, 10500002, 2),
                         gridRow("", O::Error, O::Ok, O::Ok, 10500003, 3), kBlank};

    // The temporary tables get one resistive reading (sensor 1), three total readings and two
    // surges (sensors 1 and 3). Sensor 2 has a total reading only.
    void receiveAll() {
        addTempResistive(10500001, 1, kDate);
        addTempTotal(10500001, 1, kDate);
        addTempSurge(10500001, 1, 0, 11, kDate);
        addTempTotal(10500002, 2, kDate);
        addTempTotal(10500003, 3, kDate);
        addTempSurge(10500003, 3, 0, 31, kDate);
    }
    MeasurementSaveOutcome save(std::vector<int> selected, const QString& note = QStringLiteral("note")) {
        // selected holds grid row indices into the fixture's rows.
        return saveSelectedMeasurement(*db, prompter, rows, selected, note);
    }
};

TEST_F(MeasurementSavingTest, TheBlankLastRowIsNoMeasurement) {
    receiveAll();
    // Both the blank row and an empty selection stop before the confirmation.
    for (const std::vector<int>& selected : {std::vector<int>{3}, std::vector<int>{}}) {
        // Clears what was asked, so messages() shows only this round.
        prompter.clear();
        const auto outcome = save(selected);
        EXPECT_TRUE(outcome.rowsToRemove.empty());
        EXPECT_EQ(messages(), std::vector<std::string>{"info|No measurement selected|OK"});
    }
    EXPECT_EQ(count(db::Table::LCData) + count(db::Table::TotalLeakage) + count(db::Table::Surge2), 0);
}

TEST_F(MeasurementSavingTest, AnythingButYesLeavesEverythingAsItWas) {
    receiveAll();
    for (Button b : {Button::No, Button::Cancel, Button::None}) {
        // Each round replaces the prompter, so messages() holds exactly one confirmation.
        answer({b});
        EXPECT_TRUE(save({0}).rowsToRemove.empty());
        EXPECT_EQ(messages(), std::vector<std::string>{kConfirm});
    }
    EXPECT_EQ(count(db::Table::LCData) + count(db::Table::TotalLeakage) + count(db::Table::Surge2), 0);
    // Sensor 1's resistive reading is still waiting in the temporary table.
    EXPECT_EQ(count(db::Table::LCDataTemp), 1);
}

TEST_F(MeasurementSavingTest, SavesWhatReadsOkWithTheNote) {
    receiveAll();
    answer({Button::Yes});
    const auto outcome = save({0}, QStringLiteral("before washing"));
    EXPECT_EQ(outcome.rowsToRemove, std::vector<int>{0});
    EXPECT_TRUE(outcome.failure.isEmpty());
    EXPECT_EQ(messages(), std::vector<std::string>{kConfirm});

    db::Statement notes = db->prepare(QStringLiteral(
        "SELECT Note FROM LCDATA WHERE Arrester = 10500001 UNION ALL "
        "SELECT Note FROM TOTALLEAKAGE WHERE Arrester = 10500001"));
    QStringList seen;
    while (notes.step()) seen << notes.text(0);
    // Both the resistive row and the total row carry the note passed to save.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("before washing"), QStringLiteral("before washing")}));
    EXPECT_EQ(savedSurges(10500001).size(), 1U);
    EXPECT_EQ(bookmarks(10500001).size(), 1U);
}

TEST_F(MeasurementSavingTest, OnlyOkColumnsAreSaved) {
    receiveAll();
    answer({Button::Yes});
    // Row 2: sensor condition and no surges; row 3: failed resistive evaluation.
    EXPECT_EQ(save({1, 2}).rowsToRemove, (std::vector<int>{1, 2}));
    EXPECT_EQ(messages(), std::vector<std::string>{kConfirm});
    // Neither row's resistive outcome is Ok, so nothing reaches LCDATA.
    EXPECT_EQ(count(db::Table::LCData), 0);
    EXPECT_EQ(count(db::Table::TotalLeakage), 2);
    EXPECT_TRUE(savedSurges(10500002).empty());
    EXPECT_EQ(savedSurges(10500003).size(), 1U);
    EXPECT_EQ(count(db::Table::LCDataTemp), 1);  // sensor 1's reading, not selected
}

TEST_F(MeasurementSavingTest, RefusalsAreToldAndTheRowStillGoes) {
    answer({Button::Yes});
    // "OK" in the grid but nothing in the temporary tables: total first, then resistive.
    const auto outcome = save({0});
    // A refused column still lets the row be removed from the grid.
    EXPECT_EQ(outcome.rowsToRemove, std::vector<int>{0});
    EXPECT_EQ(messages(), (std::vector<std::string>{kConfirm, "info|No total leakage measurement to be saved|OK",
                                                    "info|No resistive leakage measurement to be saved|OK"}));
}

TEST_F(MeasurementSavingTest, ASecondSessionOfTheSameReadingsIsRefused) {
    receiveAll();
    answer({Button::Yes});
    save({0});
    receiveAll();  // the transceiver delivered the same readings again
    prompter.clear();
    answer({Button::Yes});
    const auto outcome = save({0});
    // The row is removed even though nothing new was stored; every count stays at one.
    EXPECT_EQ(outcome.rowsToRemove, std::vector<int>{0});
    EXPECT_EQ(messages(), (std::vector<std::string>{kConfirm, "info|Total leakage measurement already saved|OK",
                                                    "info|Resistive leakage measurement already saved|OK"}));
    EXPECT_EQ(count(db::Table::LCData), 1);
    EXPECT_EQ(count(db::Table::TotalLeakage), 1);
    EXPECT_EQ(savedSurges(10500001).size(), 1U);
}

TEST_F(MeasurementSavingTest, AnErrorKeepsTheWholeRowUnsavedAndEndsTheAction) {
    receiveAll();
    failOn("BEFORE DELETE", "lcdatatemp.LCDATATEMP");  // the last step of row 0
    answer({Button::Yes});
    const auto outcome = save({0, 2});
    // The failed row is not reported for removal, and failure carries the trigger's message.
    EXPECT_TRUE(outcome.rowsToRemove.empty());
    EXPECT_EQ(outcome.failure, QStringLiteral("injected failure"));
    // Neither its surges nor its total reading were kept, and row 2 was not reached.
    EXPECT_EQ(count(db::Table::Surge2) + count(db::Table::Surge2Last) + count(db::Table::TotalLeakage), 0);
    // All three total readings are still waiting, so row 0's total reading went back with the
    // failure.
    EXPECT_EQ(count(db::Table::TotalLeakageTemp), 3);
    EXPECT_EQ(messages(), std::vector<std::string>{kConfirm});
}

TEST_F(MeasurementSavingTest, RowsBeforeAnErrorAreSavedAndReported) {
    receiveAll();
    rows[2].serial.reset();  // names no sensor, yet claims readings
    answer({Button::Yes});
    // Passed as {2, 1}, yet row 1 is saved before row 2 fails, so rows are handled in grid order.
    const auto outcome = save({2, 1});
    EXPECT_EQ(outcome.rowsToRemove, std::vector<int>{1});
    EXPECT_FALSE(outcome.failure.isEmpty());
    EXPECT_EQ(count(db::Table::TotalLeakage), 1);
}

TEST_F(MeasurementSavingTest, ARowWithAnUnreadableSerialDoesNotStopTheOthers) {
    receiveAll();
    // What the dialogue shows for a serial text that is no number: nothing in the row is "OK".
    rows[1] = gridRow("", O::Error, O::Error, O::Error, 0, 2);
    rows[1].serial.reset();
    rows[1].serialText = QStringLiteral("10x00002");
    answer({Button::Yes});
    const auto outcome = save({1, 0});
    EXPECT_TRUE(outcome.failure.isEmpty()) << outcome.failure.toStdString();
    // The unreadable row fails no step, so it is removed along with row 0, in ascending order.
    EXPECT_EQ(outcome.rowsToRemove, (std::vector<int>{0, 1}));
    EXPECT_EQ(count(db::Table::LCData), 1);
    EXPECT_EQ(count(db::Table::TotalLeakage), 1);
}

TEST(ReceiveGridRows, RemovingMovesLaterRowsUpWithTheirReceiveNumbers) {
    ReceiveGridRows rows{gridRow("A", O::Ok, O::Ok, O::Ok, 1, 1), gridRow("B", O::Ok, O::Ok, O::Ok, 2, 2),
                         gridRow("C", O::Ok, O::Ok, O::Ok, 3, 3), kBlank};
    // Index 4 is one past the last row, and -1 is before the first; both leave the rows as they
    // were.
    EXPECT_FALSE(removeGridRow(rows, 4));
    EXPECT_FALSE(removeGridRow(rows, -1));
    EXPECT_EQ(rows.size(), 4U);

    EXPECT_TRUE(removeGridRow(rows, 0));
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].staPosPha, QStringLiteral("B"));
    // Receive numbers move with their rows and are not renumbered.
    EXPECT_EQ(rows[0].receiveNo, 2);
    EXPECT_EQ(rows[1].receiveNo, 3);

    // Indices refer to positions before the removal, and the repeated 1 removes only once. On [B,
    // C, blank] this leaves just the blank row.
    removeGridRows(rows, {1, 0, 1});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_TRUE(rows[0].identificationEmpty());
}

TEST_F(MeasurementSavingTest, RowsMovedUpStillFindTheirReadings) {
    receiveAll();
    // Two answers, one for each save's confirmation.
    answer({Button::Yes, Button::Yes});
    removeGridRows(rows, save({0}).rowsToRemove);
    // After row 0 is removed, index 1 holds the former row 2, which keeps receive number 3.
    ASSERT_EQ(rows[1].serial, 10500003);
    EXPECT_EQ(save({1}).rowsToRemove, std::vector<int>{1});
    EXPECT_EQ(savedSurges(10500003).size(), 1U);
    // Only sensor 2's total reading is left waiting.
    EXPECT_EQ(count(db::Table::TotalLeakageTemp), 1);
}

}  // namespace
}  // namespace varnek::test
