/*
 * Checks the life cycle of a USB_ftdi link against refusals scripted on a MemoryStream. A link
 * starts closed, and a refused open keeps it closed. A refused configure leaves it open so that
 * Close can release the stream. A refused close keeps it open, and the destructor closes only an
 * open link. Write purges input and then sends the bytes unchanged, failing on a closed link or
 * any refusal. Bytes pending after a frame survive writes and reopening, and both readers share
 * them.
 */
#include "LinkHarness.h"

#include <gtest/gtest.h>

namespace varnek::test {
namespace {

const Bytes G = checkedCommand('G');

TEST(LinkLifecycle, ClosedAfterConstructionAndWritesFail) {
    LinkHarness h;
    EXPECT_FALSE(h.link->isOpen());
    EXPECT_EQ(h.link->Write(G), LinkResult::LinkWriteFailed);
    EXPECT_TRUE(h.log->writes.empty());
}

// Close on a link that is not open reports success without touching the stream.
TEST(LinkLifecycle, CloseOnAClosedLinkCallsNothing) {
    LinkHarness h;
    EXPECT_TRUE(h.link->Close());
    EXPECT_EQ(h.log->closeCalls, 0);
}

TEST(LinkLifecycle, RefusedOpenLeavesTheLinkClosed) {
    LinkHarness h;
    h.stream->setRefuseOpen(true);
    EXPECT_FALSE(h.link->Open());
    EXPECT_FALSE(h.link->isOpen());
    EXPECT_EQ(h.link->Write(G), LinkResult::LinkWriteFailed);
}

TEST(LinkLifecycle, RefusedSettingsLeaveTheLinkOpenForClose) {
    LinkHarness h;
    h.stream->setRefuseConfigure(true);
    // Open fails because configuring failed, yet the stream was opened, so the link counts as open
    // until Close releases it.
    EXPECT_FALSE(h.link->Open());
    EXPECT_TRUE(h.link->isOpen());
    EXPECT_TRUE(h.link->Close());
    EXPECT_EQ(h.log->closeCalls, 1);
    EXPECT_FALSE(h.stream->isOpen());
}

TEST(LinkLifecycle, OpenOnAnOpenLinkKeepsItUsable) {
    LinkHarness h;
    ASSERT_TRUE(h.link->Open());
    h.stream->addChunk({0x02, 'U', 0x03});
    ASSERT_EQ(h.readEscaped().result, LinkResult::LinkOk);

    // A second Open on an open link returns true and keeps it working for writes and reads.
    EXPECT_TRUE(h.link->Open());
    EXPECT_TRUE(h.link->isOpen());
    EXPECT_EQ(h.link->Write(G), LinkResult::LinkOk);
    h.stream->addChunk({0x02, 'G', 0x4D, 0xF2, 0x03});
    EXPECT_EQ(h.readEscaped().bytes, (Bytes{'G', 0x4D, 0xF2, 0x03}));
}

TEST(LinkLifecycle, RefusedCloseKeepsTheLinkOpen) {
    LinkHarness h;
    h.link->Open();
    h.stream->setRefuseClose(true);
    EXPECT_FALSE(h.link->Close());
    EXPECT_TRUE(h.link->isOpen());
    h.stream->setRefuseClose(false);
    EXPECT_TRUE(h.link->Close());
    EXPECT_FALSE(h.link->isOpen());
}

TEST(LinkLifecycle, DestructorClosesAnOpenLinkOnly) {
    for (const bool open : {true, false}) {
        auto h = std::make_unique<LinkHarness>();
        if (open) h->link->Open();
        // The shared log outlives the harness, so the destructor's close calls can be counted
        // after reset.
        const auto log = h->log;
        h.reset();
        EXPECT_EQ(log->closeCalls, open ? 1 : 0);
    }
}

TEST(LinkWrite, PurgesThenSendsTheBytesAsGiven) {
    LinkHarness h;
    h.link->Open();
    // Bytes already queued on the stream before the write must be purged, leaving nothing queued.
    h.stream->queueNow(Bytes{0x02, 'K', 0x03});  // stale, from before the command
    const Bytes entry = escapedMessage('A', Bytes{0x05, 0x41});
    EXPECT_EQ(h.link->Write(entry), LinkResult::LinkOk);
    ASSERT_EQ(h.log->writes.size(), 1u);
    EXPECT_EQ(h.log->writes[0], entry);
    EXPECT_EQ(h.log->purgeCalls, 1);
    EXPECT_EQ(h.stream->queuedCount(), 0);
}

TEST(LinkWrite, RefusalsReportWriteFailed) {
    for (const bool refusePurge : {true, false}) {
        LinkHarness h;
        h.link->Open();
        h.stream->setRefusePurge(refusePurge);
        h.stream->setRefuseWrite(!refusePurge);
        // Either refusal alone makes Write fail before anything is written, and the link stays
        // open.
        EXPECT_EQ(h.link->Write(G), LinkResult::LinkWriteFailed);
        EXPECT_TRUE(h.log->writes.empty());
        EXPECT_TRUE(h.link->isOpen());
    }
}

TEST(LinkWrite, WriteAfterCloseFails) {
    LinkHarness h;
    h.link->Open();
    EXPECT_EQ(h.link->Write(G), LinkResult::LinkOk);
    h.link->Close();
    EXPECT_EQ(h.link->Write(G), LinkResult::LinkWriteFailed);
    EXPECT_EQ(h.log->writes.size(), 1u);
}

// Bytes that followed a frame belong to the next read, whatever happens to the link in between:
// the purge before a write and closing and opening do not drop them.
TEST(LinkPending, SurvivesWriteCloseAndOpen) {
    LinkHarness h;
    h.opened({{0x02, 'K', 0x03, 0x02, 'F', 0x03, 0x02, 'U', 0x03}});
    ASSERT_EQ(h.readEscaped().bytes, (Bytes{'K', 0x03}));
    // Write purges the stream's queue, not the link's own pending bytes, so 'F' and 'U' are still
    // there.
    ASSERT_EQ(h.link->Write(shortCommand('F')), LinkResult::LinkOk);
    EXPECT_EQ(h.readEscaped().bytes, (Bytes{'F', 0x03}));
    h.link->Close();
    h.link->Open();
    EXPECT_EQ(h.readEscaped().bytes, (Bytes{'U', 0x03}));
}

// The two readers share the leftover bytes.
TEST(LinkPending, SharedBetweenTheReaders) {
    LinkHarness h;
    h.opened({concat({text("*r!"), {0x02, 'U', 0x03}})});
    // The marked reader stops at '!' and leaves STX 'U' ETX pending in the link, which the escaped
    // reader then serves.
    EXPECT_EQ(h.readMarked().bytes, text("*r"));
    EXPECT_EQ(h.readEscaped().bytes, (Bytes{'U', 0x03}));
}

}  // namespace
}  // namespace varnek::test
