// Encryption, certificates and login against a real SMTP server on loopback that speaks STARTTLS
// or TLS with certificates the test makes.
#include "mail/MailComponent.h"
#include "mail/MailPassword.h"

#include "MailFixture.h"
#include "SmtpSink.h"
#include "TestCa.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace varnek::mail;
using namespace varnek::test;

namespace {

// The password the sink accepts for user pc17. kLogin joins the two as the "user:password" value
// that follows "--login".
const QString kPassword = QStringLiteral("s3cret-Pa55");
const QString kLogin = QStringLiteral("pc17:") + kPassword;

// One scenario per row: what the server offers, what the component is set to, and what must come
// out of it.
struct Case {
    const char* name;
    QStringList sink;   // smtp_sink.py options; "@server" etc. stand for a certificate of TestCa
    MailSecurity security;
    QString password;
    bool delivered;
    QStringList logHas;     // lines (or their starts) the log must hold, in this order
    bool loginAttempted;  // the server saw a login (always inside TLS)
};

// Each option that starts with '@' is replaced by TestCa's server options for the name after the
// '@', so "@server" asks for "server". Every other option is copied unchanged.
QStringList withCertificates(const QStringList& options, const TestCa& ca) {
    QStringList out;
    for (const QString& o : options) {
        if (o.startsWith(QLatin1Char('@'))) out << ca.serverOptions(o.mid(1));
        else out << o;
    }
    return out;
}

const QString kLoginOption = QStringLiteral("--login");

// Rows cover STARTTLS and implicit TLS with and without a login, a certificate from another CA, a
// certificate for another host, a server without STARTTLS, a wrong password, and plain
// connections. The last row checks that with security None, a server demanding a login gets no
// password, and the log says why.
const Case kCases[] = {
    {"StartTlsWithLogin", {"@server", kLoginOption, kLogin}, MailSecurity::StartTls, kPassword, true,
     {"Host resolved", "Starting TLS", "Certificate verified: 127.0.0.1, SHA-1 fingerprint", "Authenticated as pc17", "Connected"},
     true},
    {"ImplicitTlsWithLogin", {"@server", "--implicit-tls", kLoginOption, kLogin}, MailSecurity::Tls, kPassword, true,
     {"Host resolved", "Starting TLS", "Certificate verified: 127.0.0.1", "Authenticated as pc17", "Connected"}, true},
    // Without a password nothing is tried, and a server that takes mail without a login gets it.
    {"StartTlsWithoutPassword", {"@server"}, MailSecurity::StartTls, QString(), true,
     {"Starting TLS", "Certificate verified: 127.0.0.1", "Connected"}, false},
    {"StartTlsServerWithoutLogin", {"@server", "--no-auth"}, MailSecurity::StartTls, kPassword, true,
     {"Starting TLS", "Certificate verified: 127.0.0.1", "The server asks for no login", "Connected"}, false},
    {"CertificateOfAnotherCa", {"@foreign", kLoginOption, kLogin}, MailSecurity::StartTls, kPassword, false,
     {"Starting TLS", "Certificate refused: not issued by a trusted certificate authority"}, false},
    {"CertificateForAnotherHost", {"@elsewhere", "--implicit-tls", kLoginOption, kLogin}, MailSecurity::Tls, kPassword, false,
     {"Starting TLS", "Certificate refused: it was issued for mail test server, mail.elsewhere.test, not for 127.0.0.1"}, false},
    {"StartTlsNotOffered", {}, MailSecurity::StartTls, kPassword, false, {"The server does not offer STARTTLS"}, false},
    {"WrongPassword", {"@server", kLoginOption, kLogin}, MailSecurity::StartTls, QStringLiteral("wrong"), false,
     {"Certificate verified", "Authentication failed", "Login as pc17 refused: 535"}, true},
    {"NoneToAPlainServer", {}, MailSecurity::None, kPassword, true, {"Host resolved", "Connected"}, false},
    {"NoneToAServerThatWantsALogin", {kLoginOption, kLogin, "--login-in-clear", "--auth-required"}, MailSecurity::None,
     kPassword, false, {"Host resolved", "Connected", "Authentication failed", "FAILURE", "",
      "The server asks for a login, and a password is never sent unencrypted: choose STARTTLS or TLS"}, false},
};

// One TestCa is made for the whole suite and shared by every row. All rows' certificates come from
// it, and its ca.pem is what the component trusts.
class Secured : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        ensureApplication();
        ca = new TestCa;
    }
    static void TearDownTestSuite() {
        delete ca;
        ca = nullptr;
    }

    static TestCa* ca;
    ReportFiles files;
};

TestCa* Secured::ca = nullptr;

// Whether `log` holds lines starting with each of `expected`, in this order (an empty expected
// line stands for any one line).
bool holdsInOrder(const QStringList& log, const QStringList& expected) {
    // Each expected entry is searched from just after the previous match, so other lines may sit
    // between matches but order is enforced. An empty entry matches the next line, whatever it is.
    // For example, {"A", "", "B"} matches {A, x, y, B}: A at 0, any line at 1, B at 3.
    qsizetype at = 0;
    for (const QString& e : expected) {
        while (at < log.size() && !(e.isEmpty() || log[at].startsWith(e))) ++at;
        if (at == log.size()) return false;
        ++at;
    }
    return true;
}

// Runs one row: connect with the row's settings, send only if connected, then check the log, the
// delivery and the logins the sink recorded.
TEST_P(Secured, OneReport) {
    const Case& c = GetParam();
    ASSERT_TRUE(ca->made()) << "test certificates not made";
    SmtpSink sink(QStringLiteral("normal"), withCertificates(c.sink, *ca));
    ASSERT_NE(sink.port(), 0);

    SmtpOptions o;
    o.port = sink.port();
    o.timeout = std::chrono::milliseconds(5000);
    MailComponent mail(o);
    LogRecorder log(mail);
    // Progress lines go into the same list as events and errors, so certificate and login lines
    // are checked in order with the rest.
    QObject::connect(&mail, &MailComponent::progress, [&](const QString& line) { log.lines << line; });
    mail.setHost(QStringLiteral("127.0.0.1"));
    mail.setUserId(QStringLiteral("pc17"));
    mail.setSecurity(c.security, ca->file(QStringLiteral("ca.pem")));
    mail.setPassword(c.password);
    mail.connectToServer();
    // Only the end of Connecting is awaited. When the connect fails no mail is sent, but the log
    // checks below still run.
    ASSERT_TRUE(waitUntil([&] { return mail.state() != MailState::Connecting; }));

    if (mail.isConnected()) {
        OutgoingMail m;
        m.fromAddress = QStringLiteral("lab@example.org");
        m.toAddress = QStringLiteral("ops@example.org");
        m.subject = QStringLiteral("Leakage report");
        m.reportFile = files.reportPath();
        m.pictureFiles = {files.picture1Path(), files.picture2Path()};
        mail.sendMail(m);
        waitUntil([&] {
            return log.lines.contains(QStringLiteral("Mail succesfully sent")) || log.lines.contains(QStringLiteral("FAILURE"));
        });
        // A failure's reason lines come after its event.
        waitUntil([&] { return holdsInOrder(log.lines, c.logHas); }, 3000);
    }
    // Joining with '|' lets one contains check cover every line for the password, and failure
    // messages print the whole log.
    const QString shown = log.lines.join(QLatin1Char('|'));
    EXPECT_TRUE(holdsInOrder(log.lines, c.logHas)) << shown.toStdString();
    if (!c.password.isEmpty()) EXPECT_FALSE(shown.contains(c.password)) << "the password reached the log";

    if (c.delivered) {
        ASSERT_TRUE(waitUntil([&] { return sink.messageCount() == 1; })) << shown.toStdString();
        const QJsonObject message = sink.message(1);
        EXPECT_EQ(SmtpSink::attachments(message).size(), 3u);
        // The message must arrive over TLS exactly when the row uses STARTTLS or TLS, and carry
        // the login name only when a login was made.
        EXPECT_EQ(message.value(QStringLiteral("tls")).toBool(), c.security != MailSecurity::None);
        EXPECT_EQ(message.value(QStringLiteral("login")).toString(), c.loginAttempted ? QStringLiteral("pc17") : QString());
    } else {
        EXPECT_EQ(sink.messageCount(), 0);
    }
    const QJsonArray logins = sink.logins();
    // Every login the sink recorded must have happened inside TLS, including the one refused in
    // WrongPassword.
    EXPECT_EQ(!logins.isEmpty(), c.loginAttempted) << shown.toStdString();
    for (const QJsonValue& l : logins) EXPECT_TRUE(l.toObject().value(QStringLiteral("tls")).toBool());
}

// Each row becomes its own test named by its name field, for example
// Mail/Secured.OneReport/WrongPassword.
INSTANTIATE_TEST_SUITE_P(Mail, Secured, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The password file: its first line, and only when no one but its owner may read or change it.
TEST(PasswordFile, ReadOnlyWhenPrivate) {
    // Permissions are changed on one file in turn. Owner read-write and owner read-only are
    // accepted; any group or other bit is refused with a problem text that must not hold the
    // password. A missing file yields no password.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mail.pw"));
    ReportFiles::write(path, kPassword.toUtf8() + "\nignored second line\n");
    struct Mode {
        QFileDevice::Permissions permissions;
        bool accepted;
    };
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const Mode& m : {Mode{owner, true}, Mode{QFileDevice::ReadOwner, true},
                          Mode{owner | QFileDevice::ReadGroup, false}, Mode{owner | QFileDevice::ReadOther, false},
                          Mode{owner | QFileDevice::WriteOther, false}}) {
        ASSERT_TRUE(QFile::setPermissions(path, m.permissions));
        const varnek::PasswordRead read = readPasswordFile(path);
        EXPECT_EQ(read.password.has_value(), m.accepted) << int(m.permissions);
        if (m.accepted) {
            // Only the first line is the password; the second line in the file is ignored.
            EXPECT_EQ(*read.password, kPassword);
        } else {
            EXPECT_TRUE(read.problem.contains(QStringLiteral("can be read or changed by others"))) << read.problem.toStdString();
            EXPECT_FALSE(read.problem.contains(kPassword));
        }
    }
    EXPECT_FALSE(readPasswordFile(dir.filePath(QStringLiteral("none"))).password.has_value());
}

}  // namespace
