/*
 * Runs a receive session against a scripted transceiver on an in-memory stream, with its database
 * in a temporary directory. SessionHarness points the stream's responder at the script before the
 * session takes the stream, so each write the session makes pops the next scripted answer. The
 * tests check that every request starts from empty temporary tables and a fresh grid, that close
 * is refused while the dialogue runs, that a failing manufacturer lookup stops the request before
 * any write, and that the progress and running signals are emitted in order.
 */
#include "ReceiveTestSupport.h"

#include "base/Prompter.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "transceiver/ReceiveSession.h"
#include "transceiver/ReceiveTexts.h"

namespace varnek::test {
namespace {

// One row in each of the three temporary tables, so temporaryRows counts 3 until a request or
// close empties them.
void fillTemporaryTables(const db::Database& db) {
    db.exec(QStringLiteral("INSERT INTO LCDATATEMP (Arrester, TempID) VALUES (10500001, 1)"));
    db.exec(QStringLiteral("INSERT INTO TOTALLEAKAGETEMP (Arrester, TempID) VALUES (10500001, 1)"));
    db.exec(QStringLiteral("INSERT INTO SURGE2TEMP (Arrester, SeqNr, ReceiveNo) VALUES (10500001, 5, 1)"));
}

std::int64_t temporaryRows(const TempDatabase& d) {
    return d.count(db::Table::LCDataTemp) + d.count(db::Table::TotalLeakageTemp) + d.count(db::Table::Surge2Temp);
}

struct SessionHarness {
    // The raw stream pointer and its log are taken before ownership moves into the session; the
    // pointer stays usable only while the session lives.
    explicit SessionHarness(ReceiveSession::ManufacturerOpener opener = {}) {
        auto owned = std::make_unique<MemoryStream>();
        stream = owned.get();
        log = owned->log();
        // The responder refers to the transceiver member, which outlives the session because
        // session is declared last and is destroyed first.
        stream->setResponder(transceiver.responder());
        ReceiveSession::Options options;
        // A no-op pause so the session's waits cost no time in these tests.
        options.pause = [](int) {};
        session = std::make_unique<ReceiveSession>(*database.db, std::move(owned), std::move(opener), prompter, options);
    }

    TempDatabase database;
    ScriptedTransceiver transceiver;
    ScriptedPrompter prompter;
    MemoryStream* stream = nullptr;
    std::shared_ptr<const MemoryStream::Log> log;
    std::unique_ptr<ReceiveSession> session;
};

// The script answers G, then a K and an F reading of sensor 10500001 with status 3, an empty surge
// block, and U to end the dialogue.
TEST(ReceiveSession, RequestStartsFromEmptyTablesAndAnEmptyGridEveryTime) {
    SessionHarness h;
    fillTemporaryTables(*h.database.db);
    h.transceiver.then(gReply());
    h.transceiver.then(kReply("10500001", 3));
    h.transceiver.then(fReply("10500001", 3));
    h.transceiver.then(reply('?', blockData({})));
    h.transceiver.then(uReply());
    ASSERT_EQ(h.session->request(), ReceiveOutcome::Finished);
    EXPECT_EQ(temporaryRows(h.database), 0);
    // The received sensor plus the empty row that ends the grid.
    EXPECT_EQ(h.session->grid().rowCount(), 2);
    EXPECT_TRUE(h.session->link().isOpen());

    // The second request opens the link that stayed open once more, and it keeps working.
    h.transceiver.then(gReply());
    h.transceiver.then(uReply());
    ASSERT_EQ(h.session->request(), ReceiveOutcome::Finished);
    // The link is opened once per request, even though it stayed open after the first.
    EXPECT_EQ(h.log->openCalls, 2);
    EXPECT_EQ(h.session->grid().rowCount(), 1);
    // Five writes for the first request and two for the second; lettersWritten takes the second
    // byte of each write.
    EXPECT_EQ(lettersWritten(*h.log), "G1F?NG1");
}

TEST(ReceiveSession, CloseEmptiesTheTemporaryTablesAndClosesTheLink) {
    SessionHarness h;
    h.transceiver.then(gReply());
    h.transceiver.then(uReply());
    ASSERT_EQ(h.session->request(), ReceiveOutcome::Finished);
    fillTemporaryTables(*h.database.db);

    EXPECT_TRUE(h.session->close());
    EXPECT_EQ(temporaryRows(h.database), 0);
    EXPECT_FALSE(h.session->link().isOpen());
}

TEST(ReceiveSession, CloseIsRefusedWhileTheDialogueRuns) {
    SessionHarness h;
    bool closed = true;
    // Replaces the scripted responder, so close is called from inside the running request; the
    // reply is a U with no delay.
    h.stream->setResponder([&](std::span<const std::uint8_t>) {
        // closed starts true so the expectation proves close returned false.
        closed = h.session->close();
        return std::vector<MemoryStream::Chunk>{{uReply(), 0}};
    });
    ASSERT_EQ(h.session->request(), ReceiveOutcome::Finished);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(h.session->link().isOpen());
}

TEST(ReceiveSession, MissingManufacturerDataStopsTheRequestBeforeItStarts) {
    // The opener throws, and its message must reach the prompter unchanged as an error.
    SessionHarness h([]() -> ManufacturerLookup { throw db::DbError(QStringLiteral("ozrdata.DB: wrong password")); });
    fillTemporaryTables(*h.database.db);

    EXPECT_EQ(h.session->request(), ReceiveOutcome::Failed);
    ASSERT_EQ(h.prompter.asked().size(), 1u);
    EXPECT_EQ(h.prompter.asked()[0].kind, Prompter::Kind::Error);
    EXPECT_EQ(h.prompter.asked()[0].text, QStringLiteral("ozrdata.DB: wrong password"));
    // No write at all and the three prefilled rows still there: the lookup fails before the tables
    // are emptied and the link is used.
    EXPECT_TRUE(h.log->writes.empty());
    EXPECT_EQ(temporaryRows(h.database), 3);
}

TEST(ReceiveSession, ProgressIsReportedAndEndsAtZero) {
    SessionHarness h;
    std::vector<int> values;
    QObject::connect(h.session.get(), &ReceiveSession::progressChanged, [&](int v) { values.push_back(v); });
    std::vector<bool> running;
    QObject::connect(h.session.get(), &ReceiveSession::runningChanged, [&](bool r) { running.push_back(r); });
    h.transceiver.then(gReply());
    h.transceiver.then(uReply());
    ASSERT_EQ(h.session->request(), ReceiveOutcome::Finished);
    // Progress for a G and U dialogue is 5 and then 10, and it is reset to 0 at the end.
    EXPECT_EQ(values, (std::vector<int>{5, 10, 0}));
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.session->progress(), 0);
}

}  // namespace
}  // namespace varnek::test
