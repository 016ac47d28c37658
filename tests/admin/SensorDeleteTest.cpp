/*
 * Checks rules.remove, the Delete of a shown sensor: it asks a Yes/No question and only after Yes
 * removes the sensor and its measurement rows, keyed on the serial as stored rather than as
 * edited, all or nothing. SetUp gives two sensors two rows in every measurement table and in the
 * receive session's temporary tables. rowsOf counts one sensor's rows table by table, so each test
 * compares a whole vector against `everything`. A ScriptedPrompter hands back queued answers and
 * records every question asked, so tests check both the dialogs shown and what stayed in the
 * database.
 */
#include "AdminFixture.h"

#include "db/Statement.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;
using Button = Prompter::Button;
using Kind = Prompter::Kind;
using State = PendingSensor::State;

namespace {

// The sensor each test deletes.
constexpr std::int64_t kGone = 10200001;
// A neighbour in the same station and position whose rows must survive every delete.
constexpr std::int64_t kKept = 10200002;

// Two sensors, each with two rows in every measurement table, and rows of both in the
// temporary tables of the receive session.
class SensorDeleteTest : public AdminTest {
protected:
    void SetUp() override {
        for (std::int64_t id : {kGone, kKept}) {
            // The phases differ so the two sensors do not share a station, position and phase.
            table.insert(sensor(id, QStringLiteral("AB"), QStringLiteral("T1"), id == kGone ? "R" : "S"));
            for (int n = 0; n < 2; ++n) {
                // Rows on consecutive days; `n` also fills SeqNr, Temp or TempID, so the two rows
                // of a table differ.
                const QDateTime when = kEarlier.addDays(n);
                run("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) VALUES (?1, ?2, 100, ?3)", id, when, n);
                run("INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (?1, ?2, ?3)", id, when, n);
                run("INSERT INTO LCDATA (Arrester, MyDate, Temp) VALUES (?1, ?2, ?3)", id, when, n);
                run("INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp) VALUES (?1, ?2, ?3)", id, when, n);
                run("INSERT INTO LCDATATEMP (Arrester, MyDate, TempID) VALUES (?1, ?2, ?3)", id, when, n);
                run("INSERT INTO TOTALLEAKAGETEMP (Arrester, MyDate, TempID) VALUES (?1, ?2, ?3)", id, when, n);
                run("INSERT INTO SURGE2TEMP (Arrester, MyDate, SeqNr) VALUES (?1, ?2, ?3)", id, when, n);
            }
        }
    }

    // Binds the serial as ?1, the date as ?2 and the counter as ?3 into one insert and runs it.
    void run(const char* sql, std::int64_t id, const QDateTime& when, int n) {
        db::Statement s = db->prepare(QString::fromLatin1(sql));
        s.bind(1, id).bind(2, when).bind(3, n);
        s.run();
    }

    // Rows of `id` per table, in the order of allTables().
    std::vector<std::int64_t> rowsOf(std::int64_t id) const {
        std::vector<std::int64_t> out;
        for (const db::TableInfo& t : db::allTables()) {
            // ARRESTER holds the serial in its ID column; every other table refers to the sensor
            // through its Arrester column.
            const QString key = t.table == db::Table::Arrester ? QStringLiteral("ID") : QStringLiteral("Arrester");
            // Only names from allTables() are formatted into the statement; the serial itself is
            // bound.
            db::Statement s = db->prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?1")
                                              .arg(QString::fromLatin1(t.sqlName), key));
            s.bind(1, id);
            s.step();
            out.push_back(s.integer(0));
        }
        return out;
    }

    // Returns a pending record in the Showing state holding a stored copy of the sensor, as after
    // choosing it in the window.
    PendingSensor showing(std::int64_t id) const {
        PendingSensor p;
        p.show(*table.findById(id));
        return p;
    }

    // arrester, LCData, LCDataTemp, TotalLeakage, TotalLeakageTemp, surge2, surge2Temp, surge2last
    const std::vector<std::int64_t> everything{1, 2, 2, 2, 2, 2, 2, 2};
};

TEST_F(SensorDeleteTest, RemovesTheSensorAndItsMeasurementsAndNothingElse) {
    PendingSensor pending = showing(kGone);
    ScriptedPrompter prompter({Button::Yes});
    // The single queued Yes answers the confirmation.
    EXPECT_EQ(rules.remove(pending, prompter), DeleteOutcome::Deleted);

    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].kind, Kind::Confirmation);
    EXPECT_EQ(prompter.asked()[0].text,
              QStringLiteral("Deleting: 10200001\nAre you sure? Deleting this record will remove all measurement data."));
    EXPECT_EQ(prompter.asked()[0].buttons, (std::vector<Button>{Button::Yes, Button::No}));
    // Yes removes all measurements: Enter and Esc say No; F1 opens the Delete topic.
    EXPECT_EQ(prompter.asked()[0].options.defaultButton, Button::No);
    EXPECT_EQ(prompter.asked()[0].options.escapeButton, std::optional<Button>(Button::No));
    EXPECT_EQ(prompter.asked()[0].options.helpTopic, 44);
    // The receive session's temporary rows are not the sensor's measurements.
    EXPECT_EQ(rowsOf(kGone), (std::vector<std::int64_t>{0, 0, 2, 0, 2, 0, 2, 0}));
    EXPECT_EQ(rowsOf(kKept), everything);
    // A deleted sensor leaves the pending record Blank.
    EXPECT_EQ(pending.state(), State::Blank);
}

TEST_F(SensorDeleteTest, AnythingButYesRemovesNothing) {
    // Both No and None decline, so only an explicit Yes deletes.
    for (Button answer : {Button::No, Button::None}) {
        PendingSensor pending = showing(kGone);
        ScriptedPrompter prompter({answer});
        EXPECT_EQ(rules.remove(pending, prompter), DeleteOutcome::Declined);
        EXPECT_EQ(rowsOf(kGone), everything);
        // A declined delete keeps the sensor shown.
        EXPECT_EQ(pending.state(), State::Showing);
    }
}

// A refusal at any step, first table to the record itself, leaves every row in place.
TEST_F(SensorDeleteTest, AFailureAnywhereRemovesNothing) {
    // The names carry a schema, so each measurement table sits in its own attached database and
    // ARRESTER in main; a TEMP trigger may watch a table in any of them, which makes each step in
    // turn the one that fails.
    const char* targets[] = {"surge2.SURGE2", "surge2last.SURGE2LAST", "lcdata.LCDATA",
                             "totalleakage.TOTALLEAKAGE", "main.ARRESTER"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        // RAISE(ABORT) fails the DELETE with this message, which remove must show, word for word,
        // as an Error after the confirmation.
        db->exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON %1 "
                                "BEGIN SELECT RAISE(ABORT, 'Record locked by another user.'); END")
                     .arg(QString::fromLatin1(target)));
        PendingSensor pending = showing(kGone);
        ScriptedPrompter prompter({Button::Yes});
        EXPECT_EQ(rules.remove(pending, prompter), DeleteOutcome::Failed);
        ASSERT_EQ(prompter.asked().size(), 2u);
        EXPECT_EQ(prompter.asked()[1].kind, Kind::Error);
        EXPECT_EQ(prompter.asked()[1].text, QStringLiteral("Record locked by another user."));
        // Rows already deleted before the refused step are back, so the deletes run as one
        // transaction that is rolled back.
        EXPECT_EQ(rowsOf(kGone), everything);
        EXPECT_EQ(rowsOf(kKept), everything);
        EXPECT_EQ(pending.state(), State::Showing);
        // No transaction is left open for the next pass or the next user action.
        EXPECT_FALSE(db->inTransaction());
        // Dropping the trigger leaves only the next target refusing.
        db->exec(QStringLiteral("DROP TRIGGER temp.refuse"));
    }
}

// Delete acts on the sensor as stored: a serial number written into the pending record by a
// refused Save belongs to another sensor, whose measurements must stay.
TEST_F(SensorDeleteTest, DeletesByTheStoredSerialNotAnEditedOne) {
    PendingSensor pending = showing(kGone);
    pending.beginEdit();
    // Edits the pending copy's serial to the neighbour's; remove still deletes kGone, the stored
    // one.
    pending.record().id = kKept;
    ScriptedPrompter prompter({Button::Yes});
    EXPECT_EQ(rules.remove(pending, prompter), DeleteOutcome::Deleted);
    EXPECT_EQ(rowsOf(kGone), (std::vector<std::int64_t>{0, 0, 2, 0, 2, 0, 2, 0}));
    EXPECT_EQ(rowsOf(kKept), everything);
}

TEST_F(SensorDeleteTest, ARecordNotStoredHasNothingToDelete) {
    // Started as new and never stored, so it has no stored copy.
    PendingSensor fresh;
    fresh.startNew();
    PendingSensor added = showing(kGone);
    added.beginEdit();
    // editToNew turns the edit into a new record; even with a stored sensor's serial written in,
    // there is no stored copy to delete.
    added.editToNew();
    added.record().id = kGone;
    for (PendingSensor* pending : {&fresh, &added}) {
        ScriptedPrompter prompter({Button::Yes});
        EXPECT_EQ(rules.remove(*pending, prompter), DeleteOutcome::NothingShown);
        // Nothing is asked and nothing is removed.
        EXPECT_TRUE(prompter.asked().empty());
        EXPECT_EQ(rowsOf(kGone), everything);
    }
}

}  // namespace
