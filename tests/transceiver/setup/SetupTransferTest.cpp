/*
 * Unit tests of SetupTransfer over a USB_ftdi link whose stream is an in-memory MemoryStream
 * answered by a FakeTransceiver. The stream's log records every write, open and wait, along with
 * the simulated time elapsed. Each test builds a Session, sets how the fake behaves (busy replies,
 * silence, how many entries it answers), then runs transfer() or send() with a SetupTransferState.
 * It then checks the writes, acknowledged indices, progress positions and prompts. The state
 * object is the only thing carried from one run to the next, and it holds the resume position.
 */
#include "FakeTransceiver.h"

#include "base/Prompter.h"
#include "transceiver/SetupEntry.h"
#include "transceiver/SetupTexts.h"
#include "transceiver/SetupTransfer.h"
#include "transceiver/UsbFtdi.h"

#include <gtest/gtest.h>

using namespace varnek;
using namespace varnek::setup;
using varnek::test::FakeTransceiver;
using Button = Prompter::Button;

namespace {

// Entries are built from their index: the id is 10500000 + i, the station cycles ST0 to ST9, and
// the sequence number is 100 + i. For example, i = 12 gives station ST2_T1__R__ and seq 112.
QStringList entries(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) {
        SetupArrester a;
        a.id = 10500000 + i;
        a.staPosPha = QStringLiteral("ST%1_T1__R__").arg(i % 10);
        a.sysVoltage = 132;
        a.frequency = 50;
        a.mode = 3;
        a.ratVoltage = 120;
        list << setupEntryText(a, SetupLastSurge{QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), 100 + i});
    }
    return list;
}

// One window's worth: a link over a fresh in-memory stream with the fake transceiver behind it.
struct Session {
    FakeTransceiver transceiver;
    // This is a non-owning pointer kept after the stream moves into link, and it stays valid only
    // while link lives.
    MemoryStream* stream = nullptr;
    // The shared log can still be read after the link has closed the stream.
    std::shared_ptr<const MemoryStream::Log> log;
    std::unique_ptr<USB_ftdi> link;
    ScriptedPrompter prompter;
    SetupProgress progress;
    std::vector<int> positions;
    std::vector<int> acknowledged;
    std::vector<QStringList> printed;

    // The default script holds one No, which answers the print question that ends a completed
    // transfer.
    explicit Session(std::deque<Button> answers = {Button::No}) : prompter(std::move(answers)) {
        auto owned = std::make_unique<MemoryStream>();
        stream = owned.get();
        log = owned->log();
        // The fake is attached and the raw pointer taken before ownership moves into the link,
        // because owned is empty after the move.
        transceiver.attach(*stream);
        link = std::make_unique<USB_ftdi>(std::move(owned));
        // The lambda captures this, so a Session must stay in place while its progress can fire.
        progress.changed = [this](int p) { positions.push_back(p); };
    }

    // With ask set, send() is used, which first asks the transfer question and refuses an empty
    // list; otherwise transfer() starts sending at once.
    SendResult run(SetupTransferState& state, const QStringList& list, bool ask = false) {
        SetupTransfer transfer(*link, prompter, state, progress);
        transfer.acknowledged = [this](int index, const QString&) { acknowledged.push_back(index); };
        transfer.printReport = [this](const QStringList& l) { printed.push_back(l); };
        return ask ? transfer.send(list) : transfer.transfer(list);
    }

    // The entry bodies the fake received, as the texts they were built from.
    std::vector<Bytes> expectedBodies(const QStringList& list, int from, int to) const {
        std::vector<Bytes> bodies;
        // The body is dereferenced, so every text in the range must parse into a body.
        for (int i = from; i < to; ++i) bodies.push_back(*setupEntryBody(list.at(i)));
        return bodies;
    }

    QStringList texts() const {
        QStringList t;
        for (const auto& a : prompter.asked()) t << a.text;
        return t;
    }
};

TEST(SetupTransfer, SendsEveryEntryInOrderAndEndsWithThePrintQuestion) {
    Session s;
    SetupTransferState state;
    const QStringList list = entries(3);
    EXPECT_EQ(s.run(state, list), SendResult::Completed);

    // There are four writes: the R command, then one A message per entry.
    ASSERT_EQ(s.log->writes.size(), 4u);
    EXPECT_EQ(s.log->writes[0], shortCommand('R'));
    EXPECT_EQ(s.transceiver.bodies, s.expectedBodies(list, 0, 3));
    for (std::size_t i = 1; i < s.log->writes.size(); ++i)
        EXPECT_EQ(s.log->writes[i], escapedMessage('A', s.transceiver.bodies[i - 1]));
    EXPECT_EQ(s.acknowledged, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(state.entryPosition(), 0);
    EXPECT_FALSE(s.link->isOpen());
    ASSERT_EQ(s.prompter.asked().size(), 1u);
    EXPECT_EQ(s.prompter.asked()[0].text, kPrintQuestion);
    EXPECT_EQ(s.prompter.asked()[0].kind, Prompter::Kind::Information);
    EXPECT_EQ(s.prompter.asked()[0].buttons, (std::vector<Button>{Button::Yes, Button::No, Button::Cancel}));
}

TEST(SetupTransfer, ProgressMovesPerBusyReplyAndPerEntryThenRests) {
    Session s;
    s.transceiver.busy = 3;
    SetupTransferState state;
    int atQuestion = -1;
    // This prompter records the progress position at the moment the print question is asked, to
    // show where the progress rests before it returns to 0.
    struct Watching : Prompter {
        Session& s;
        int& at;
        Watching(Session& session, int& a) : s(session), at(a) {}
        Button answer(const Question&) override {
            at = s.progress.position();
            return Button::No;
        }
    } prompter(s, atQuestion);
    SetupTransfer transfer(*s.link, prompter, state, s.progress);
    EXPECT_EQ(transfer.transfer(entries(3)), SendResult::Completed);
    // Three q replies, a step before each of the three entries and one before the end.
    EXPECT_EQ(s.positions, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 798, 0}));
    EXPECT_EQ(atQuestion, 798);
}

TEST(SetupTransfer, PrintsTheListOnlyWhenAskedTo) {
    for (Button answer : {Button::Yes, Button::No, Button::Cancel}) {
        Session s({answer});
        SetupTransferState state;
        const QStringList list = entries(2);
        EXPECT_EQ(s.run(state, list), SendResult::Completed);
        if (answer == Button::Yes) {
            ASSERT_EQ(s.printed.size(), 1u);
            EXPECT_EQ(s.printed[0], list);
        } else {
            EXPECT_TRUE(s.printed.empty());
        }
    }
}

TEST(SetupTransfer, SilenceAfterRIsNoTransceiver) {
    Session s;
    // The fake never answers R, so no entry is sent and the single marked-reply wait runs out.
    s.transceiver.silentToR = true;
    SetupTransferState state;
    EXPECT_EQ(s.run(state, entries(3)), SendResult::NoTransceiver);
    EXPECT_EQ(s.texts(), QStringList{kNoTransceiver});
    EXPECT_EQ(s.prompter.asked()[0].kind, Prompter::Kind::Warning);
    EXPECT_EQ(s.log->writes.size(), 1u);
    EXPECT_EQ(s.log->elapsedMs, 10000);  // one marked-reply wait
    EXPECT_FALSE(s.link->isOpen());
    // No entry was acknowledged, so there is nothing to resume from.
    EXPECT_EQ(state.entryPosition(), 0);
}

TEST(SetupTransfer, AbsentAdapterFailsTheFirstWrite) {
    Session s;
    // The stream refuses to open, so the transfer fails before writing anything or starting any
    // wait.
    s.stream->setRefuseOpen(true);
    SetupTransferState state;
    EXPECT_EQ(s.run(state, entries(2)), SendResult::NoTransceiver);
    EXPECT_EQ(s.texts(), QStringList{kNoTransceiver});
    EXPECT_TRUE(s.log->writes.empty());
    EXPECT_EQ(s.log->waitCalls, 0);
}

TEST(SetupTransfer, InterruptedTransferGoesOnWithTheUnacknowledgedEntry) {
    const QStringList list = entries(10);
    SetupTransferState state;  // outlives both windows
    {
        Session first;
        // The fake answers only four entries, so the fifth waits out and the state keeps 4, the
        // index of the first unacknowledged entry.
        first.transceiver.answeredEntries = 4;
        EXPECT_EQ(first.run(state, list), SendResult::NoTransceiver);
        EXPECT_EQ(first.acknowledged, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(first.texts(), QStringList{kNoTransceiver});
        EXPECT_FALSE(first.link->isOpen());
        EXPECT_EQ(state.entryPosition(), 4);
    }
    Session second;
    EXPECT_EQ(second.run(state, list), SendResult::Completed);
    // A resumed transfer still starts with R before it sends any entry.
    EXPECT_EQ(second.log->writes[0], shortCommand('R'));
    // Entry 5 (index 4) is the first one sent again.
    EXPECT_EQ(second.transceiver.bodies, second.expectedBodies(list, 4, 10));
    EXPECT_EQ(state.entryPosition(), 0);
}

TEST(SetupTransfer, PositionAtOrPastTheEndOfAShortenedListStartsAgain) {
    // A kept position of 3 equals the list size and 7 lies past it, and both restart at entry 0.
    for (int kept : {3, 7}) {
        Session s;
        SetupTransferState state;
        state.setEntryPosition(kept);
        const QStringList list = entries(3);
        EXPECT_EQ(s.run(state, list), SendResult::Completed);
        EXPECT_EQ(s.transceiver.bodies, s.expectedBodies(list, 0, 3)) << "kept position " << kept;
    }
}

TEST(SetupTransfer, OtherRepliesAreIgnoredAndEitherMarkerIsAccepted) {
    Session s;
    s.transceiver.busy = 0;
    // A busy reply while an entry is waited for moves nothing; x means nothing at all.
    s.transceiver.beforeP = Bytes{MarkStart, 'x', MarkEnd, STX, 'q', ETX, MarkStart, MarkEnd};
    SetupTransferState state;
    EXPECT_EQ(s.run(state, entries(2)), SendResult::Completed);
    EXPECT_EQ(s.transceiver.bodies.size(), 2u);
    // There are two entry steps and one step before the end; the busy reply inside the entry wait
    // adds none.
    EXPECT_EQ(s.positions, (std::vector<int>{5, 10, 15, 798, 0}));
}

TEST(SetupTransfer, TheSameEntryTwiceIsSentTwice) {
    Session s;
    SetupTransferState state;
    const QString entry = entries(1).front();
    // Identical texts are not merged, and each is sent in its own message.
    EXPECT_EQ(s.run(state, {entry, entry}), SendResult::Completed);
    ASSERT_EQ(s.transceiver.bodies.size(), 2u);
    EXPECT_EQ(s.transceiver.bodies[0], s.transceiver.bodies[1]);
}

TEST(SetupTransfer, SendingAsksFirstAndRefusesAnEmptyList) {
    {
        // An empty script is enough, because an empty list only raises an information message and
        // asks nothing.
        Session s(std::deque<Button>{});
        SetupTransferState state;
        EXPECT_EQ(s.run(state, {}, true), SendResult::EmptyList);
        EXPECT_EQ(s.texts(), QStringList{kNoArresters});
        EXPECT_EQ(s.prompter.asked()[0].kind, Prompter::Kind::Information);
        // openCalls stays 0, so the link is never opened for a refused or unconfirmed send.
        EXPECT_EQ(s.log->openCalls, 0);
    }
    for (Button answer : {Button::No, Button::Cancel}) {
        Session s({answer});
        SetupTransferState state;
        EXPECT_EQ(s.run(state, entries(2), true), SendResult::NotConfirmed);
        EXPECT_EQ(s.texts(), QStringList{kTransferQuestion});
        EXPECT_EQ(s.prompter.asked()[0].buttons, (std::vector<Button>{Button::Yes, Button::No, Button::Cancel}));
        EXPECT_EQ(s.log->openCalls, 0);
        EXPECT_TRUE(s.log->writes.empty());
    }
    // The first answer confirms the transfer and the second declines printing.
    Session s({Button::Yes, Button::No});
    SetupTransferState state;
    EXPECT_EQ(s.run(state, entries(2), true), SendResult::Completed);
    EXPECT_EQ(s.texts(), (QStringList{kTransferQuestion, kPrintQuestion}));
}

}  // namespace

namespace {

TEST(SetupTransfer, ATransceiverThatStaysBusyForeverIsNoTransceiver) {
    Session s;
    // The busy replies outnumber the cap by 50, so the transfer gives up while still waiting for
    // r.
    s.transceiver.busy = SetupTransfer::kMaxOtherReplies + 50;
    SetupTransferState state;
    EXPECT_EQ(s.run(state, entries(3)), SendResult::NoTransceiver);
    // The usual no-transceiver text gains a second line giving the reason, with the cap as 1000.
    EXPECT_EQ(s.texts(), QStringList{kNoTransceiver + QStringLiteral("\nThe transceiver sent more than 1000 other replies instead of 'r'.")});
    EXPECT_EQ(s.log->writes.size(), 1u);  // R only: no entry went out
    EXPECT_FALSE(s.link->isOpen());
    EXPECT_EQ(state.entryPosition(), 0);
}

TEST(SetupTransfer, AReplyTricklingPastItsWaitIsNoTransceiver) {
    Session s;
    s.transceiver.busy = 0;
    SetupTransferState state;
    // r comes a byte every 4 s: whole after 12 s, past the 10 s a reply may take.
    s.stream->setResponder([](std::span<const std::uint8_t>) {
        return std::vector<MemoryStream::Chunk>{{{MarkStart}, 4000}, {{'r'}, 4000}, {{MarkEnd}, 4000}};
    });
    EXPECT_EQ(s.run(state, entries(3)), SendResult::NoTransceiver);
    EXPECT_EQ(s.texts(), QStringList{kNoTransceiver});
    // The clock stops at the 10 s limit, not at 12 s, so the limit covers the whole reply rather
    // than each byte.
    EXPECT_EQ(s.log->elapsedMs, 10000);
}

}  // namespace
