/*
 * Drives ReceiveDialogue through DialogueHarness with scripted transceiver replies. It checks the
 * letters the PC writes, the grid cells, the evaluator calls and their TempIDs, pauses, progress,
 * prompts and whether the link stays open. Each written letter answers the frame before it, except
 * the opening G. For example, "G1F?N" follows the replies G, K, F and an empty '?' block, and U
 * gets no letter. Cases cover a normal session, the status word table, serials that name no
 * sensor, and an absent, silent, failing or damaged transceiver. Further cases cover unknown
 * letters, records that share or replace a row, an engine error and progress wrapping.
 */
#include "DialogueHarness.h"

#include "transceiver/ReceiveTexts.h"

#include <gmock/gmock.h>

namespace varnek::test {
namespace {

using ::testing::ElementsAre;
using Kind = Prompter::Kind;

// Turns literal UTF-8 cell texts into the QString vector that DialogueHarness::cells returns, so
// rows compare with one EXPECT_EQ.
std::vector<QString> row(std::initializer_list<const char*> cells) {
    std::vector<QString> r;
    for (const char* c : cells) r.push_back(QString::fromUtf8(c));
    return r;
}

TEST(ReceiveDialogue, TwoSensorsFillOneRowEachAndTheLinkStaysOpen) {
    DialogueHarness h;
    // Only 10500001 is registered, so only its row gets a type name; 10500002 shows NOT
    // RECOGNIZED.
    db::ArresterTable(*h.database.db).insert(sensor(10500001, QStringLiteral("AB__T1__R__")));
    h.transceiver.then(gReply());
    h.plainSensor("10500001");
    h.transceiver.then(kReply("10500002", 0));
    h.transceiver.then(fReply("10500002", 0));
    h.transceiver.then(reply('?', blockData(fullBlock(40))));
    h.transceiver.then(reply('+', blockData({})));
    h.transceiver.then(uReply());

    EXPECT_EQ(h.run(), ReceiveOutcome::Finished);

    // The trace is G, then 1 for G, F for K, ? for F, N for the empty block, then F, ?, + for the
    // full block, and N for the empty '+' block. U gets no letter.
    EXPECT_EQ(h.letters(), "G1F?NF?+N");
    ASSERT_EQ(h.grid.rowCount(), 3);
    EXPECT_EQ(h.cells(0), row({"AB__T1__R__", "OK", "OK", "NONE", "10500001", "1"}));
    EXPECT_EQ(h.cells(1), row({"NOT RECOGNIZED", "OK", "OK", "OK", "10500002", "2"}));
    // After U the dialogue leaves a fresh empty row as the current one, index 2.
    EXPECT_EQ(h.cells(2), row({"", "", "", "", "", ""}));
    EXPECT_EQ(h.grid.currentRow(), 2);
    // The evaluators see the record data after the letter and the row as TempID.
    ASSERT_EQ(h.resistiveCalls.size(), 2u);
    // TempIDs are 1-based row numbers, so grid index 0 is TempID 1.
    EXPECT_EQ(h.resistiveCalls[0].row, 1);
    EXPECT_EQ(h.resistiveCalls[1].row, 2);
    EXPECT_TRUE(h.resistiveCalls[1].data.startsWith(serialField("10500002")));
    EXPECT_EQ(h.totalCalls.size(), 2u);
    EXPECT_THAT(h.pauses, ElementsAre(ReceiveDialogue::kPauseAfterTotalMs, ReceiveDialogue::kPauseAfterTotalMs));
    EXPECT_TRUE(h.link->isOpen());
    EXPECT_EQ(h.log->closeCalls, 0);
    EXPECT_TRUE(h.prompter.asked().empty());
    // One step per frame read, back to 0 at the end.
    EXPECT_THAT(h.progress, ElementsAre(5, 10, 15, 20, 25, 30, 35, 40, 45, 0));
    // Only the full block of the second sensor holds surges, and it leaves these 8 temporary rows.
    EXPECT_EQ(h.database.count(db::Table::Surge2Temp), 8);
}

struct StatusCase {
    int status;
    bool evaluation;  // what the evaluator returns
    const char* word;
};

class StatusWords : public ::testing::TestWithParam<StatusCase> {};

// The same status goes to both records, so each status column shows the same word.
TEST_P(StatusWords, ShowTheWordAndEvaluateOnlyStatusZero) {
    const StatusCase c = GetParam();
    DialogueHarness h;
    h.resistiveResult = c.evaluation;
    h.totalResult = c.evaluation;
    h.transceiver.then(gReply());
    h.plainSensor("10500001", c.status, c.status);
    h.transceiver.then(uReply());

    ASSERT_EQ(h.run(), ReceiveOutcome::Finished);
    EXPECT_EQ(h.grid.cell(0, ReceiveGridRow::Resistive), QString::fromUtf8(c.word));
    EXPECT_EQ(h.grid.cell(0, ReceiveGridRow::Total), QString::fromUtf8(c.word));
    EXPECT_EQ(h.grid.cell(0, ReceiveGridRow::Serial), QStringLiteral("10500001"));
    EXPECT_EQ(h.grid.cell(0, ReceiveGridRow::ReceiveNo), QStringLiteral("1"));
    // Only status 0 is evaluated. Every other status, even 8 with its word NONE, shows its word
    // without a call.
    const std::size_t evaluated = c.status == 0 ? 1 : 0;
    EXPECT_EQ(h.resistiveCalls.size(), evaluated);
    EXPECT_EQ(h.totalCalls.size(), evaluated);
    // The pause follows an evaluated total reading only.
    EXPECT_EQ(h.pauses.size(), evaluated);
}

// Statuses 9, 12 and 255 show an empty word. Status 0 with a failing evaluation shows ERROR.
INSTANTIATE_TEST_SUITE_P(Table, StatusWords,
                         ::testing::Values(StatusCase{0, true, "OK"}, StatusCase{0, false, "ERROR"},
                                           StatusCase{1, true, "INSTABLE"}, StatusCase{2, true, "TEMPERATURE LOW"},
                                           StatusCase{3, true, "TEMPERATURE HIGH"}, StatusCase{4, true, "CURRENT LOW"},
                                           StatusCase{5, true, "CURRENT HIGH"}, StatusCase{6, true, "FIELD LOW"},
                                           StatusCase{7, true, "FIELD HIGH"}, StatusCase{8, true, "NONE"},
                                           StatusCase{9, true, ""}, StatusCase{12, true, ""},
                                           StatusCase{255, true, ""}));

struct SerialCase {
    const char* name;
    QByteArray field;  // the nine bytes as sent
    const char* shown;  // column 4
};

class BadSerials : public ::testing::TestWithParam<SerialCase> {};

// A serial field that names no sensor spoils only its own row; the dialogue goes on.
TEST_P(BadSerials, EndOnlyTheirRecordWithError) {
    const SerialCase c = GetParam();
    DialogueHarness h;
    h.transceiver.then(gReply());
    // The same bad field is sent in both the K and the F record, so both words of the row become
    // ERROR.
    h.transceiver.then(reply('K', readingData(c.field, 0)));
    h.transceiver.then(reply('F', readingData(c.field, 0)));
    h.transceiver.then(reply('?', blockData(fullBlock(9))));
    h.transceiver.then(reply('+', blockData({})));
    h.plainSensor("10500002");
    h.transceiver.then(uReply());

    ASSERT_EQ(h.run(), ReceiveOutcome::Finished);
    // The full block after the bad serial is still answered with '+', and its empty follow-up with
    // N. The dialogue goes on even though the row is spoiled.
    EXPECT_EQ(h.letters(), "G1F?+NF?N");
    EXPECT_EQ(h.cells(0), row({"NOT RECOGNIZED", "ERROR", "ERROR", "ERROR", c.shown, "1"}));
    EXPECT_EQ(h.cells(1)[1], QStringLiteral("OK"));
    // Only the good sensor reached the evaluation; its row number is 2.
    ASSERT_EQ(h.resistiveCalls.size(), 1u);
    EXPECT_EQ(h.resistiveCalls[0].row, 2);
    // The bad row's block is answered but its surges are not stored.
    EXPECT_EQ(h.database.count(db::Table::Surge2Temp), 0);
    EXPECT_TRUE(h.prompter.asked().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BadSerials,
                         ::testing::Values(SerialCase{"Letters", QByteArray("105A0001\0", 9), "105A0001"},
                                           SerialCase{"NoEndByte", QByteArray("123456789"), "123456789"},
                                           SerialCase{"Empty", QByteArray(9, '\0'), ""},
                                           SerialCase{"Blank", QByteArray("1050 001\0", 9), "1050 001"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiveDialogue, NoAdapterWarnsAtOnceAndLeavesOneEmptyRow) {
    DialogueHarness h;
    // Opening the stream fails, so the dialogue must give up before any wait, as waitCalls of 0
    // shows.
    h.stream->setRefuseOpen(true);
    // After reset the grid holds one empty row, and the dialogue adds none.
    h.grid.reset();

    EXPECT_EQ(h.run(), ReceiveOutcome::NoTransceiver);
    ASSERT_EQ(h.prompter.asked().size(), 1u);
    EXPECT_EQ(h.prompter.asked()[0].kind, Kind::Warning);
    EXPECT_EQ(h.prompter.asked()[0].text, receive::kNoTransceiver);
    EXPECT_EQ(h.log->waitCalls, 0);
    ASSERT_EQ(h.grid.rowCount(), 1);
    EXPECT_EQ(h.cells(0), row({"", "", "", "", "", ""}));
}

TEST(ReceiveDialogue, SilenceKeepsWhatCameAndClosesTheLink) {
    DialogueHarness h;
    h.transceiver.then(gReply());
    h.transceiver.then(kReply("10500001", 0));
    // Status 4 shows CURRENT LOW in the total column. The block asked for with '?' never comes, so
    // the surge cell stays empty.
    h.transceiver.then(fReply("10500001", 4));

    EXPECT_EQ(h.run(), ReceiveOutcome::Silent);
    EXPECT_EQ(h.letters(), "G1F?");
    ASSERT_EQ(h.prompter.asked().size(), 1u);
    EXPECT_EQ(h.prompter.asked()[0].kind, Kind::Warning);
    EXPECT_EQ(h.prompter.asked()[0].text, receive::kNoTransceiver);
    EXPECT_EQ(h.cells(0), row({"NOT RECOGNIZED", "OK", "CURRENT LOW", "", "10500001", "1"}));
    EXPECT_FALSE(h.link->isOpen());
    // It waited the link's 4 s for the missing block, no more.
    EXPECT_EQ(h.log->elapsedMs, 4000);
    EXPECT_EQ(h.log->waitCalls, 4);
}

TEST(ReceiveDialogue, DamagedStartReplyEndsWithCommandTransferFailed) {
    DialogueHarness h;
    // A damaged G reply is met with no letter after G and a confirmation that has only an Ok
    // button.
    h.transceiver.then(gReply(false));
    h.transceiver.then(kReply("10500001", 0));

    EXPECT_EQ(h.run(), ReceiveOutcome::CommandTransferFailed);
    EXPECT_EQ(h.letters(), "G");
    ASSERT_EQ(h.prompter.asked().size(), 1u);
    EXPECT_EQ(h.prompter.asked()[0].kind, Kind::Confirmation);
    EXPECT_EQ(h.prompter.asked()[0].text, receive::kCommandTransferFailed);
    EXPECT_THAT(h.prompter.asked()[0].buttons, ElementsAre(Prompter::Button::Ok));
    EXPECT_FALSE(h.link->isOpen());
}

TEST(ReceiveDialogue, AnswerThatCannotBeWrittenEndsWithNoTransceiver) {
    DialogueHarness h;
    h.transceiver.then(gReply());
    h.transceiver.then(kReply("10500001", 0));
    // The adapter goes away once the first K has arrived.
    h.stream->setResponder([&h, inner = h.transceiver.responder()](std::span<const std::uint8_t> written) {
        auto chunks = inner(written);
        if (written.size() > 1 && written[1] == '1') h.stream->setRefuseWrite(true);
        return chunks;
    });

    EXPECT_EQ(h.run(), ReceiveOutcome::NoTransceiver);
    EXPECT_EQ(h.letters(), "G1");
    ASSERT_EQ(h.prompter.asked().size(), 1u);
    EXPECT_EQ(h.prompter.asked()[0].text, receive::kNoTransceiver);
    // What came before the failed write stays in the row.
    EXPECT_EQ(h.cells(0)[1], QStringLiteral("OK"));
    EXPECT_FALSE(h.link->isOpen());
}

TEST(ReceiveDialogue, UnknownLettersAreSkipped) {
    DialogueHarness h;
    // Each unknown frame is sent together with the real reply in one answer, since no letter is
    // written for it.
    h.transceiver.then({reply('Z', QByteArray(5, 'x')), gReply()});
    h.transceiver.then({reply('Q', {}), kReply("10500001", 2)});
    h.transceiver.then(fReply("10500001", 2));
    h.transceiver.then(reply('?', blockData({})));
    h.transceiver.then({reply('z', {}), uReply()});

    EXPECT_EQ(h.run(), ReceiveOutcome::Finished);
    // Z, Q and z get no letter, and the trace matches a session without them.
    EXPECT_EQ(h.letters(), "G1F?N");
    EXPECT_EQ(h.cells(0)[1], QStringLiteral("TEMPERATURE LOW"));
}

TEST(ReceiveDialogue, TwoResistiveRecordsInARowShareTheRow) {
    DialogueHarness h;
    h.transceiver.then(gReply());
    h.transceiver.then(kReply("10500001", 3));
    // A second K before any F replaces the first in the same row: its serial and status 6, FIELD
    // LOW, are shown. Each K is answered with F.
    h.transceiver.then(kReply("10500002", 6));
    h.transceiver.then(uReply());

    EXPECT_EQ(h.run(), ReceiveOutcome::Finished);
    // The second K is answered with F again, and U ends the session.
    EXPECT_EQ(h.letters(), "G1FF");
    ASSERT_EQ(h.grid.rowCount(), 1);
    EXPECT_EQ(h.cells(0), row({"NOT RECOGNIZED", "FIELD LOW", "", "", "10500002", "1"}));
}

// A total record of another sensor than its row's resistive record (or with no resistive record
// before it) could not be saved with the row, so it is neither evaluated nor kept.
TEST(ReceiveDialogue, TotalRecordOfAnotherSensorIsRefused) {
    DialogueHarness h;
    h.transceiver.then(gReply());
    h.transceiver.then(kReply("10510001", 0));
    // Another sensor's F in the first row is answered with '?' but shows ERROR in the total
    // column.
    h.transceiver.then(fReply("21020002", 0));
    h.transceiver.then(reply('?', blockData({})));
    // An F with no K before it in its row starts a row of its own, whose only filled cells are its
    // total word and surge word.
    h.transceiver.then(fReply("10500002", 0));
    h.transceiver.then(reply('?', blockData({})));
    h.plainSensor("10500003");
    h.transceiver.then(uReply());

    EXPECT_EQ(h.run(), ReceiveOutcome::Finished);
    // Both refused records still have their blocks asked for and answered with N, so the dialogue
    // stays in step.
    EXPECT_EQ(h.letters(), "G1F?N?NF?N");
    ASSERT_EQ(h.grid.rowCount(), 4);
    EXPECT_EQ(h.cells(0), row({"NOT RECOGNIZED", "OK", "ERROR", "NONE", "10510001", "1"}));
    EXPECT_EQ(h.cells(1), row({"", "", "ERROR", "NONE", "", ""}));
    EXPECT_EQ(h.cells(2)[2], QStringLiteral("OK"));
    // Only the matching pair of the third row reached the total evaluation.
    ASSERT_EQ(h.totalCalls.size(), 1u);
    // Only the third row's K and F are of one sensor, so it alone reaches the total evaluation and
    // the single pause after it.
    EXPECT_EQ(h.totalCalls[0].row, 3);
    EXPECT_TRUE(h.totalCalls[0].data.startsWith(serialField("10500003")));
    EXPECT_EQ(h.pauses.size(), 1u);
}

// A second K or F record in one row takes the row's cells; the temporary reading of the first is
// dropped, so that the row's words and serial always tell what "Save" stores.
TEST(ReceiveDialogue, RepeatedRecordInARowReplacesTheEarlierReading) {
    DialogueHarness h;
    // Readings are written to the temporary tables, so what remains there can be compared below.
    h.storeReadings = true;
    h.transceiver.then(gReply());
    h.transceiver.then(kReply("10500001", 0));
    h.transceiver.then(fReply("10500001", 0));
    h.transceiver.then(fReply("10500001", 0));       // the same sensor's total again
    h.transceiver.then(kReply("10500001", 0));       // and its resistive reading again
    h.transceiver.then(reply('?', blockData({})));
    h.transceiver.then(kReply("10500002", 0));
    h.transceiver.then(fReply("10500002", 0));
    h.transceiver.then(kReply("10500003", 6));       // another sensor in the same row
    h.transceiver.then(reply('?', blockData({})));
    h.plainSensor("10500004");
    h.transceiver.then(uReply());

    ASSERT_EQ(h.run(), ReceiveOutcome::Finished);
    ASSERT_EQ(h.grid.rowCount(), 4);
    // Row 1 ends with one reading of each kind even though both records came twice.
    EXPECT_EQ(h.cells(0), row({"NOT RECOGNIZED", "OK", "OK", "NONE", "10500001", "1"}));
    // The total reading of 10500002 went with its row's serial; the row shows the status word.
    EXPECT_EQ(h.cells(1), row({"NOT RECOGNIZED", "FIELD LOW", "", "NONE", "10500003", "2"}));
    // The second row keeps neither reading: the 10500002 total was dropped and the status 6 K of
    // 10500003 is not evaluated. The fourth sensor's readings carry TempID 3.
    EXPECT_EQ(h.stored("LCDATATEMP"), QStringList({"10500001/1", "10500004/3"}));
    EXPECT_EQ(h.stored("TOTALLEAKAGETEMP"), QStringList({"10500001/1", "10500004/3"}));
}

TEST(ReceiveDialogue, DamagedBlockGetsNoAnswer) {
    DialogueHarness h;
    h.transceiver.then(gReply());
    h.plainSensor("10500001");
    // The last scripted answer, the empty block, is replaced by a damaged full block.
    h.transceiver.answers.back() = {reply('?', blockData(fullBlock(7)), false)};

    EXPECT_EQ(h.run(), ReceiveOutcome::Silent);
    // A damaged block gets no answer, so the transceiver, waiting for one, falls silent and the
    // session ends as Silent.
    EXPECT_EQ(h.letters(), "G1F?");
    EXPECT_EQ(h.database.count(db::Table::Surge2Temp), 0);
    EXPECT_EQ(h.cells(0)[3], QString());
}

TEST(ReceiveDialogue, EngineErrorEndsTheDialogueWithItsText) {
    DialogueHarness h;
    // The resistive evaluator throws a DbError after recording its call.
    h.throwOnResistive = true;
    h.transceiver.then(gReply());
    h.plainSensor("10500001");
    h.transceiver.then(uReply());

    EXPECT_EQ(h.run(), ReceiveOutcome::Failed);
    ASSERT_EQ(h.prompter.asked().size(), 1u);
    EXPECT_EQ(h.prompter.asked()[0].kind, Kind::Error);
    // The prompt shows the exception's text as it stands, as an Error.
    EXPECT_EQ(h.prompter.asked()[0].text, QStringLiteral("disk I/O error"));
    EXPECT_FALSE(h.link->isOpen());
}

TEST(ReceiveDialogue, ProgressStartsAgainPastItsEnd) {
    DialogueHarness h;
    h.transceiver.then(gReply());
    // 85 frames with an unknown letter, each adding a progress step, plus G and U.
    for (int i = 0; i < 85; ++i) h.transceiver.then(reply('Z', {}));
    // Unknown letters get no answer, so they must all come at once.
    std::vector<Bytes> all;
    for (auto& a : h.transceiver.answers)
        for (auto& f : a) all.push_back(f);
    all.push_back(uReply());
    h.transceiver.answers.clear();
    // The whole script is queued as one answer to the first write, G.
    h.transceiver.then(all);

    EXPECT_EQ(h.run(), ReceiveOutcome::Finished);
    ASSERT_GE(h.progress.size(), 82u);
    // 80 steps of 5 reach 400 at index 79. The next frame starts again at 0 and then 5.
    EXPECT_EQ(h.progress[79], 400);
    EXPECT_EQ(h.progress[80], 0);
    EXPECT_EQ(h.progress[81], 5);
}

}  // namespace
}  // namespace varnek::test
