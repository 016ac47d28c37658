// Moving resistive and total readings from their temporary tables into the permanent ones:
// what is copied, the refusals, and that a move is one transaction.
#include "SavingFixture.h"

#include "db/DbError.h"
#include "evaluation/ReadingSaving.h"

namespace varnek::test {
namespace {

using Result = ReadingSaveResult;

// Together with the arrester, this date text decides whether a reading has already been saved.
const QString kDate = QStringLiteral("2024-06-15 10:30:05");

class ReadingSavingTest : public SavingFixture {};

TEST_F(ReadingSavingTest, MovesTheResistiveReadingWithTheNote) {
    // The fourth argument sets ResCurrent. The other columns checked below take the fixture's
    // defaults.
    addTempResistive(10500001, 1, QStringLiteral("2024-06-15 09:00:00"));
    addTempResistive(10500001, 2, kDate, 1082.25);
    addTempResistive(10500009, 2, kDate);

    // The row is chosen by both arrester and TempID. A successful save asks nothing.
    EXPECT_EQ(saveResistiveReading(*db, prompter, 10500001, 2, QStringLiteral("after washing")), Result::Saved);
    EXPECT_TRUE(prompter.asked().empty());

    // Exactly one row is copied, carrying every temporary field plus the note.
    db::Statement s = db->prepare(QStringLiteral("SELECT * FROM LCDATA"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.integer(QStringLiteral("Arrester")), 10500001);
    EXPECT_EQ(s.text(QStringLiteral("MyDate")), kDate);
    EXPECT_EQ(s.integer(QStringLiteral("Temp")), 21);
    EXPECT_EQ(s.integer(QStringLiteral("Voltage")), 108);
    EXPECT_EQ(s.real(QStringLiteral("ResCurrent")), 1082.25);
    EXPECT_EQ(s.real(QStringLiteral("StdCond")), 790.25);
    EXPECT_EQ(s.real(QStringLiteral("Recommended")), 600);
    EXPECT_EQ(s.text(QStringLiteral("Note")), QStringLiteral("after washing"));
    EXPECT_EQ(s.blob(QStringLiteral("Measurements")), blob());
    EXPECT_FALSE(s.step());

    // Only the saved one left the temporary table.
    db::Statement left = db->prepare(QStringLiteral("SELECT Arrester, TempID FROM LCDATATEMP ORDER BY rowid"));
    std::vector<std::pair<std::int64_t, std::int64_t>> rest;
    while (left.step()) rest.emplace_back(left.integer(0), left.integer(1));
    // The arrester's other reading and the other arrester's TempID 2 both stay, since both keys
    // must match.
    EXPECT_EQ(rest, (std::vector<std::pair<std::int64_t, std::int64_t>>{{10500001, 1}, {10500009, 2}}));
}

TEST_F(ReadingSavingTest, MovesTheTotalReadingWithoutItsVoltage) {
    addTempTotal(10500001, 3, kDate, 0.975);
    EXPECT_EQ(saveTotalReading(*db, prompter, 10500001, 3, QString()), Result::Saved);

    db::Statement s = db->prepare(QStringLiteral("SELECT * FROM TOTALLEAKAGE"));
    ASSERT_TRUE(s.step());
    // TOTALLEAKAGE has five columns, with no voltage.
    EXPECT_EQ(s.columnCount(), 5);
    EXPECT_EQ(s.integer(QStringLiteral("Arrester")), 10500001);
    EXPECT_EQ(s.text(QStringLiteral("MyDate")), kDate);
    EXPECT_EQ(s.integer(QStringLiteral("Temp")), -3);
    EXPECT_EQ(s.real(QStringLiteral("TotCurrent")), 0.975);
    // An empty note is stored as empty text.
    EXPECT_EQ(s.text(QStringLiteral("Note")), QString());
    EXPECT_EQ(count(db::Table::TotalLeakageTemp), 0);
}

// The two readings share their rules; each case runs for both.
struct Kind {
    const char* name;
    std::function<void(SavingFixture&, std::int64_t, int, const QString&)> addTemp;
    std::function<Result(const db::Database&, Prompter&, std::int64_t, int, const QString&)> save;
    db::Table temp;
    db::Table saved;
    const char* tempSql;
    const char* savedSql;
    std::string nothing;
    std::string already;
};

// The helpers forward to the current Kind, so each rule test is written once for both reading
// kinds.
class ReadingRulesTest : public SavingFixture, public ::testing::WithParamInterface<Kind> {
protected:
    void addTemp(std::int64_t a, int id, const QString& date) { GetParam().addTemp(*this, a, id, date); }
    Result save(std::int64_t a, int id, const QString& note = QString()) {
        return GetParam().save(*db, prompter, a, id, note);
    }
    std::int64_t temps() const { return count(GetParam().temp); }
    std::int64_t saved() const { return count(GetParam().saved); }
};

TEST_P(ReadingRulesTest, NothingToSaveForAnotherArresterOrRow) {
    addTemp(10500001, 2, kDate);
    // A wrong TempID and a wrong arrester each give one info prompt, and nothing moves.
    EXPECT_EQ(save(10500001, 3), Result::NothingToSave);
    EXPECT_EQ(save(10500002, 2), Result::NothingToSave);
    EXPECT_EQ(messages(), (std::vector<std::string>{GetParam().nothing, GetParam().nothing}));
    EXPECT_EQ(temps(), 1);
    EXPECT_EQ(saved(), 0);
}

TEST_P(ReadingRulesTest, TheSameArresterAndDateIsNotSavedTwice) {
    addTemp(10500001, 1, kDate);
    ASSERT_EQ(save(10500001, 1), Result::Saved);
    // A second receive session brings the same reading again.
    addTemp(10500001, 1, kDate);
    // The duplicate is refused with one prompt. Its note is not applied, and its temporary row is
    // not removed.
    EXPECT_EQ(save(10500001, 1, QStringLiteral("again")), Result::AlreadySaved);
    EXPECT_EQ(messages(), std::vector<std::string>{GetParam().already});
    EXPECT_EQ(temps(), 1);  // the temporary reading stays
    EXPECT_EQ(saved(), 1);

    // Another arrester at the same time, or the same arrester a second later, is a new reading.
    addTemp(10500002, 1, kDate);
    addTemp(10500001, 4, QStringLiteral("2024-06-15 10:30:06"));
    EXPECT_EQ(save(10500002, 1), Result::Saved);
    EXPECT_EQ(save(10500001, 4), Result::Saved);
    EXPECT_EQ(saved(), 3);
}

// failOn makes the named table fail at the given trigger point. Whichever half fails, the save
// throws, no transaction is left open, and both tables are as they were, so the copy and the
// delete succeed or fail together.
TEST_P(ReadingRulesTest, AFailureInTheMiddleLeavesTheReadingWhereItWas) {
    // After the copy, before the temporary record is gone; and at the copy itself.
    const std::pair<const char*, const char*> failures[] = {{"BEFORE DELETE", GetParam().tempSql},
                                                            {"AFTER INSERT", GetParam().savedSql}};
    addTemp(10500001, 1, kDate);
    for (const auto& [when, table] : failures) {
        SCOPED_TRACE(when);
        failOn(when, table);
        EXPECT_THROW(save(10500001, 1), db::DbError);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(temps(), 1);
        EXPECT_EQ(saved(), 0);
        // Failing is switched off before the next case, so only one failure is active at a time.
        stopFailing();
    }
    // A note the table cannot keep fails the copy the same way.
    EXPECT_THROW(save(10500001, 1, QString(kNoteMaxLength + 1, QLatin1Char('n'))), db::DbError);
    EXPECT_EQ(temps(), 1);
    EXPECT_EQ(saved(), 0);

    EXPECT_EQ(save(10500001, 1, QString(kNoteMaxLength, QLatin1Char('n'))), Result::Saved);
    EXPECT_EQ(temps(), 0);
    EXPECT_EQ(saved(), 1);
}

// Each instance is named after Kind::name, so a failure reports which reading kind broke.
INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingRulesTest,
    ::testing::Values(
        Kind{"Resistive",
             [](SavingFixture& f, std::int64_t a, int id, const QString& d) {
                 f.addTempResistive(a, id, d);
             },
             saveResistiveReading, db::Table::LCDataTemp, db::Table::LCData, "lcdatatemp.LCDATATEMP",
             "lcdata.LCDATA", "info|No resistive leakage measurement to be saved|OK",
             "info|Resistive leakage measurement already saved|OK"},
        Kind{"Total",
             [](SavingFixture& f, std::int64_t a, int id, const QString& d) {
                 f.addTempTotal(a, id, d);
             },
             saveTotalReading, db::Table::TotalLeakageTemp, db::Table::TotalLeakage,
             "totalleakagetemp.TOTALLEAKAGETEMP", "totalleakage.TOTALLEAKAGE",
             "info|No total leakage measurement to be saved|OK", "info|Total leakage measurement already saved|OK"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnek::test
