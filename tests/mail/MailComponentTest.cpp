// The mail component against a real SMTP server on loopback.
#include "mail/MailComponent.h"

#include "MailFixture.h"
#include "SmtpSink.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace varnek::mail;
using namespace varnek::test;

namespace {

// The lines a successful connect logs, in order. Tests compare the whole log with this list right
// after connecting, so any extra line during connect fails them.
const QStringList kConnectLog{QStringLiteral("Host resolved"), QStringLiteral("Connected")};

// Each test gets a fresh SmtpSink and a fresh set of report files. Message counts therefore start
// at zero, and a file that one test removes or renames never affects another test.
class Mail : public ::testing::Test {
protected:
    // Queued signals from the component need an application object. ensureApplication makes one
    // for the whole process and does nothing if one already exists.
    static void SetUpTestSuite() { ensureApplication(); }

    // A port of zero means the sink never reported a listening port. Stopping here keeps later
    // connects from failing for a reason unrelated to the component.
    void SetUp() override { ASSERT_NE(sink.port(), 0) << "the test server did not start"; }

    // A 1.5 s timeout and a 100 ms idle check keep the failure cases well inside waitUntil's 20 s
    // limit.
    SmtpOptions options(unsigned short port) const {
        SmtpOptions o;
        o.port = port;
        o.timeout = std::chrono::milliseconds(1500);
        o.idleCheck = std::chrono::milliseconds(100);
        return o;
    }

    // The paths come from the fixture's files, so a test that removes or renames one of them
    // changes what this mail can attach.
    OutgoingMail mail() const {
        OutgoingMail m;
        m.fromAddress = QStringLiteral("lab@example.org");
        m.fromName = QStringLiteral("Test Lab");
        m.toAddress = QStringLiteral("ops@example.org");
        m.subject = QStringLiteral("Leakage report");
        m.body = QStringLiteral("Resistive leakage current report");
        m.reportFile = files.reportPath();
        m.pictureFiles = {files.picture1Path(), files.picture2Path()};
        return m;
    }

    // Checks that the state is Connecting at once, before the event loop runs, then waits for any
    // other state. Returns false both when the wait times out and when the connect ends
    // unconnected.
    bool connectTo(MailComponent& c, const QString& host = QStringLiteral("127.0.0.1"), const QString& id = QStringLiteral("pc17.lab")) {
        c.setHost(host);
        c.setUserId(id);
        c.connectToServer();
        EXPECT_EQ(c.state(), MailState::Connecting);
        return waitUntil([&] { return c.state() != MailState::Connecting; }) && c.isConnected();
    }

    // Sends and waits for the send's last line (success, or the error text that ends every
    // failure); gives the send's lines.
    QStringList sendAndWait(MailComponent& c, LogRecorder& log, const OutgoingMail& m) {
        // Lines already in the log are skipped, so only the lines of this send are returned.
        const qsizetype from = log.lines.size();
        c.sendMail(m);
        // The wait ends when the newest line is either the success line or a non-event line, which
        // is the error text. An event such as FAILURE does not end it, because its reason follows.
        // The result is not checked: on timeout, the lines gathered so far are returned and the
        // caller's expectations fail.
        waitUntil([&] {
            const QStringList l = log.since(from);
            return !l.isEmpty() && (l.last() == QStringLiteral("Mail succesfully sent") || !isEventLine(l.last()));
        });
        return log.since(from);
    }

    // Walks every MailEvent value from Connected to Failure and compares its log line with the
    // given one.
    static bool isEventLine(const QString& line) {
        for (int e = int(MailEvent::Connected); e <= int(MailEvent::Failure); ++e)
            if (mailEventLine(MailEvent(e)) == line) return true;
        return false;
    }

    // The parts are checked by position: the report first, then the pictures in pictureFiles
    // order. Each is checked by file name and compared with the bytes the fixture wrote.
    void expectThreeAttachments(const QJsonObject& message) const {
        const auto a = SmtpSink::attachments(message);
        ASSERT_EQ(a.size(), 3u);
        EXPECT_EQ(a[0].filename, QStringLiteral("report.htm"));
        EXPECT_EQ(a[0].contentType, QStringLiteral("text/html"));
        EXPECT_EQ(a[0].data, files.report);
        EXPECT_EQ(a[1].filename, QStringLiteral("harm1_10510123_03-17-200414-05-09.bmp"));
        EXPECT_EQ(a[1].data, files.picture1);
        EXPECT_EQ(a[2].filename, QStringLiteral("harm3_10510123_03-17-200414-05-09.bmp"));
        EXPECT_EQ(a[2].data, files.picture2);
    }

    // Declared before files, so the server is built first and destroyed last.
    SmtpSink sink;
    ReportFiles files;
};

// True only when every line is a traffic line and there is at least one. An empty slice means no
// traffic was logged between "Send start" and the last line, and that counts as false.
bool onlyTraffic(const QStringList& lines) {
    for (const QString& l : lines)
        if (l != QStringLiteral("Packet Sent") && l != QStringLiteral("Status")) return false;
    return !lines.isEmpty();
}

// Two sends over one connection. Each send must log three fixed lines, then traffic, then success,
// and the sink must have counted n messages before the next send starts.
TEST_F(Mail, ConnectGreetsWithTheUserIdAndTwoSendsCarryTheSameThreeAttachments) {
    MailComponent c(options(sink.port()));
    LogRecorder log(c);
    ASSERT_TRUE(connectTo(c));
    EXPECT_EQ(log.lines, kConnectLog);

    for (int n = 1; n <= 2; ++n) {
        const QStringList lines = sendAndWait(c, log, mail());
        // At least five lines: three opening lines, one or more traffic lines, and the success
        // line. mid(3, size - 4) is the part in between; with 7 lines it covers indexes 3 to 5.
        ASSERT_GE(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("Encode start"), QStringLiteral("Encode end"), QStringLiteral("Send start")}));
        EXPECT_TRUE(onlyTraffic(lines.mid(3, lines.size() - 4))) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines.last(), QStringLiteral("Mail succesfully sent"));
        // Waiting for count n before the next pass makes message(n) below the n-th send.
        ASSERT_TRUE(waitUntil([&] { return sink.messageCount() == n; }));
    }
    EXPECT_TRUE(c.isConnected());  // sending leaves the connection open

    // Both stored messages must match in envelope and headers. The HELO name is the user id given
    // to connectTo, and the sender shows up both in MAIL FROM and in Reply-To.
    for (int n = 1; n <= 2; ++n) {
        const QJsonObject m = sink.message(n);
        EXPECT_EQ(m.value(QStringLiteral("helo")).toString(), QStringLiteral("pc17.lab"));
        EXPECT_EQ(m.value(QStringLiteral("mail_from")).toString(), QStringLiteral("lab@example.org"));
        EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("ops@example.org")});
        EXPECT_EQ(m.value(QStringLiteral("body_charset")).toString(), QStringLiteral("us-ascii"));
        EXPECT_EQ(m.value(QStringLiteral("body")).toString().trimmed(), QStringLiteral("Resistive leakage current report"));
        const QJsonObject h = m.value(QStringLiteral("headers")).toObject();
        EXPECT_EQ(h.value(QStringLiteral("Subject")).toString(), QStringLiteral("Leakage report"));
        EXPECT_TRUE(h.value(QStringLiteral("Reply-To")).toString().contains(QStringLiteral("lab@example.org")));
        EXPECT_TRUE(h.value(QStringLiteral("From")).toString().contains(QStringLiteral("Test Lab")));
        EXPECT_FALSE(h.value(QStringLiteral("Date")).toString().isEmpty());
        expectThreeAttachments(m);
    }

    // Disconnecting must log exactly one line.
    const qsizetype before = log.lines.size();
    c.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return c.state() == MailState::Disconnected; }));
    EXPECT_EQ(log.since(before), QStringList{QStringLiteral("Disconnect")});
}

// After a refused recipient and a missing report, a normal send on the same connection must still
// deliver all three attachments unchanged.
TEST_F(Mail, AFailedSendDoesNotChangeTheNextMessage) {
    MailComponent c(options(sink.port()));
    LogRecorder log(c);
    ASSERT_TRUE(connectTo(c));

    // Refused recipient: the server says no, the conversation goes on.
    OutgoingMail refused = mail();
    refused.toAddress = QStringLiteral("unknown@example.org");
    QStringList lines = sendAndWait(c, log, refused);
    ASSERT_GE(lines.size(), 3);
    // A refused recipient ends with three lines: the refusal event, the FAILURE event, and last
    // the server's reply text, which is what ends sendAndWait.
    EXPECT_EQ(lines.at(lines.size() - 3), QStringLiteral("Recipient not found"));
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("FAILURE"));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("No such user"))) << lines.last().toStdString();

    // Missing report: nothing goes out.
    QFile::rename(files.reportPath(), files.reportPath() + QStringLiteral(".away"));
    lines = sendAndWait(c, log, mail());
    // Exactly three lines: encoding starts, the missing-attachment event, and the error naming the
    // file. There is no "Send start", and the later count of 1 confirms nothing reached the
    // server.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Encode start"));
    EXPECT_EQ(lines[1], QStringLiteral("attachment not found"));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("report.htm")));
    QFile::rename(files.reportPath() + QStringLiteral(".away"), files.reportPath());

    lines = sendAndWait(c, log, mail());
    EXPECT_EQ(lines.last(), QStringLiteral("Mail succesfully sent"));
    // A count of exactly 1 shows that neither failed send delivered anything.
    ASSERT_TRUE(waitUntil([&] { return sink.messageCount() == 1; }));
    expectThreeAttachments(sink.message(1));
    EXPECT_TRUE(c.isConnected());
}

// Unlike a missing report, a missing picture does not stop the send. The message goes out with two
// parts: the report, then the remaining picture.
TEST_F(Mail, PictureThatCannotBeOpenedIsLeftOut) {
    MailComponent c(options(sink.port()));
    LogRecorder log(c);
    ASSERT_TRUE(connectTo(c));
    QFile::remove(files.picture1Path());
    EXPECT_EQ(sendAndWait(c, log, mail()).last(), QStringLiteral("Mail succesfully sent"));
    ASSERT_TRUE(waitUntil([&] { return sink.messageCount() == 1; }));
    const auto a = SmtpSink::attachments(sink.message(1));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].filename, QStringLiteral("report.htm"));
    EXPECT_EQ(a[1].data, files.picture2);
}

// One comma-separated to-address entry must become two RCPT TO recipients, in the order written.
TEST_F(Mail, OneEntryWithTwoAddressesReachesBoth) {
    MailComponent c(options(sink.port()));
    LogRecorder log(c);
    ASSERT_TRUE(connectTo(c));
    OutgoingMail m = mail();
    m.toAddress = QStringLiteral("ops@example.org, boss@example.org");
    EXPECT_EQ(sendAndWait(c, log, m).last(), QStringLiteral("Mail succesfully sent"));
    ASSERT_TRUE(waitUntil([&] { return sink.messageCount() == 1; }));
    EXPECT_EQ(sink.message(1).value(QStringLiteral("rcpt_tos")).toArray(),
              (QJsonArray{QStringLiteral("ops@example.org"), QStringLiteral("boss@example.org")}));
}

// The user id is checked at connect and the other fields at send. Each refusal is a single line
// and sends nothing, and the final normal send must carry none of the appended text.
TEST_F(Mail, LineBreaksInFieldsAreRefusedBeforeAnythingIsSent) {
    MailComponent c(options(sink.port()));
    LogRecorder log(c);

    c.setHost(QStringLiteral("127.0.0.1"));
    // CR LF inside the user id would start a second SMTP command. Connect must end Disconnected
    // with only the refusal line, not even "Host resolved".
    c.setUserId(QStringLiteral("pc17\r\nMAIL FROM:<evil@example.org>"));
    c.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return c.state() == MailState::Disconnected; }));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Refused: \"user id\" holds a line break")});

    ASSERT_TRUE(connectTo(c));
    // Pairing a pointer to member with a label lets one loop append the same header to each of
    // four fields.
    struct Case {
        QString OutgoingMail::* field;
        const char* label;
    };
    for (const Case& k : {Case{&OutgoingMail::fromName, "from name"}, Case{&OutgoingMail::toAddress, "to address"},
                          Case{&OutgoingMail::fromAddress, "from address"}, Case{&OutgoingMail::subject, "subject"}}) {
        OutgoingMail m = mail();
        m.*k.field += QStringLiteral("\r\nBcc: evil@example.org");
        // The whole output of the send must be the single refusal line. sendAndWait stops on it
        // because it is not an event line.
        EXPECT_EQ(sendAndWait(c, log, m), QStringList{QStringLiteral("Refused: \"%1\" holds a line break").arg(QLatin1String(k.label))});
    }
    EXPECT_EQ(sendAndWait(c, log, mail()).last(), QStringLiteral("Mail succesfully sent"));
    ASSERT_TRUE(waitUntil([&] { return sink.messageCount() == 1; }));
    // raw gives the bytes the sink received for the one delivered message, which must hold none of
    // the text appended in the refused sends.
    EXPECT_FALSE(sink.raw(1).contains("evil"));
}

// Waiting for a second line lets the send's reply finish before the first line is checked.
TEST_F(Mail, SendWithoutConnectionAsksForOne) {
    MailComponent c(options(sink.port()));
    LogRecorder log(c);
    c.sendMail(mail());
    ASSERT_TRUE(waitUntil([&] { return log.lines.size() >= 2; }));
    EXPECT_EQ(log.lines.first(), QStringLiteral("Connection Required"));
}

// The server and component are declared inside the loop, so both are gone before the next mode
// starts. In "normal" mode the test stops the server; in "brief" mode the server ends the session
// itself.
TEST_F(Mail, ServerClosingTheConnectionDisconnects) {
    // Gone without a word (the process ends), and closing politely with "421" after idling.
    for (const QString& mode : {QStringLiteral("normal"), QStringLiteral("brief")}) {
        SmtpSink server(mode);
        ASSERT_NE(server.port(), 0);
        MailComponent c(options(server.port()));
        LogRecorder log(c);
        ASSERT_TRUE(connectTo(c)) << mode.toStdString();
        if (mode == QStringLiteral("normal")) server.stop();
        // Either way, the log must be exactly the two connect lines and one Disconnect, with no
        // error text.
        ASSERT_TRUE(waitUntil([&] { return c.state() == MailState::Disconnected; })) << mode.toStdString();
        EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Host resolved"), QStringLiteral("Connected"), QStringLiteral("Disconnect")}))
            << mode.toStdString();
    }
}

// A port where nothing listens: bound, so no one else takes it, but never listening.
class ClosedPort {
public:
    // Binding to port 0 on loopback lets the system pick a free port, and getsockname reads which
    // one it chose. Because listen is never called, a connect to it is refused. If bind or
    // getsockname fails, port_ stays 0, which callers check.
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    // Closing the socket releases the port.
    ~ClosedPort() { ::close(fd_); }
    unsigned short port() const { return port_; }

private:
    int fd_ = -1;
    unsigned short port_ = 0;
};

// Three ways for a connect to fail. In each, the log must hold the expected opening lines plus
// exactly one more line, the error text.
TEST_F(Mail, ConnectionFailuresEndDisconnectedWithTheirLines) {
    ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    // A sink started in "silent" mode serves as the server that never greets. The component's 1.5
    // s timeout ends that case.
    SmtpSink silent(QStringLiteral("silent"));
    ASSERT_NE(silent.port(), 0);

    struct Case {
        const char* what;
        QString host;
        unsigned short port;
        QStringList firstLines;
    };
    // For the no-host case the port is the fixture's working sink, so only the empty host can
    // cause the failure, and no "Host resolved" comes before it.
    const std::vector<Case> cases{
        {"nothing listens", QStringLiteral("127.0.0.1"), closed.port(),
         {QStringLiteral("Host resolved"), QStringLiteral("Connection Failed")}},
        {"server never greets", QStringLiteral("127.0.0.1"), silent.port(),
         {QStringLiteral("Host resolved"), QStringLiteral("Connection Failed")}},
        {"no host", QString(), sink.port(), {QStringLiteral("Invalid host")}},
    };
    for (const Case& k : cases) {
        MailComponent c(options(k.port));
        LogRecorder log(c);
        c.setHost(k.host);
        c.setUserId(QStringLiteral("pc17"));
        c.connectToServer();
        ASSERT_TRUE(waitUntil([&] { return c.state() == MailState::Disconnected; })) << k.what;
        // One more line than firstLines. For example, "nothing listens" expects 2 + 1 = 3 lines.
        ASSERT_EQ(log.lines.size(), k.firstLines.size() + 1) << k.what << ": " << log.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log.lines.mid(0, k.firstLines.size()), k.firstLines) << k.what;
        EXPECT_FALSE(log.lines.last().isEmpty()) << k.what;  // the error's own text
    }
}

// The client hides why a connection failed behind "Connection timed out"; a port where nothing
// listens refuses at once, and the log must say so.
TEST_F(Mail, RefusedConnectionIsLoggedAsRefused) {
    // The refusal must appear at the end of the last log line as "Connection refused" and not as a
    // timeout.
    ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    MailComponent c(options(closed.port()));
    LogRecorder log(c);
    c.setHost(QStringLiteral("127.0.0.1"));
    c.setUserId(QStringLiteral("pc17"));
    c.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return c.state() == MailState::Disconnected; }));
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines.last().endsWith(QStringLiteral("Connection refused"))) << log.lines.last().toStdString();
    EXPECT_FALSE(log.lines.last().contains(QStringLiteral("timed out"))) << log.lines.last().toStdString();
}

// Reconnecting on the same component: the first five log lines must be two connect sequences
// separated by Disconnect, and a send after the second connect must be delivered.
TEST_F(Mail, ReconnectAfterDisconnect) {
    MailComponent c(options(sink.port()));
    LogRecorder log(c);
    ASSERT_TRUE(connectTo(c));
    c.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return c.state() == MailState::Disconnected; }));
    ASSERT_TRUE(connectTo(c));
    EXPECT_EQ(sendAndWait(c, log, mail()).last(), QStringLiteral("Mail succesfully sent"));
    ASSERT_TRUE(waitUntil([&] { return sink.messageCount() == 1; }));
    EXPECT_EQ(log.lines.mid(0, 5), (QStringList{QStringLiteral("Host resolved"), QStringLiteral("Connected"), QStringLiteral("Disconnect"),
                                                QStringLiteral("Host resolved"), QStringLiteral("Connected")}));
}

// The component is destroyed 200 ms into a 10-minute wait on a server that never greets. The test
// passes only if the destructor returns instead of waiting out the timeout; no waitUntil bounds a
// hang here.
TEST_F(Mail, DestroyingTheComponentEndsAWaitForTheServer) {
    SmtpSink silent(QStringLiteral("silent"));
    SmtpOptions o = options(silent.port());
    o.timeout = std::chrono::minutes(10);  // only the cancel can end this wait
    {
        MailComponent c(o);
        c.setHost(QStringLiteral("127.0.0.1"));
        c.connectToServer();
        // qWait runs the event loop, so the connect is in progress when c goes out of scope.
        QTest::qWait(200);
    }
    SUCCEED();  // reaching here is the test
}

}  // namespace
