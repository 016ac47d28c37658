// `varnek-cli mail` as a script or a timer runs it: the real program, a home of its own, the
// mail settings in the user's configuration and a STARTTLS server with a login on loopback.
#include "AnalysisFixture.h"
#include "MailFixture.h"
#include "SmtpSink.h"
#include "TestCa.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace varnek::analysis::testing {
namespace {

using varnek::test::SmtpSink;
using varnek::test::TestCa;

// Runs the built command-line program's mail command as a separate process, with its own temporary
// home and XDG directories. It goes against a local SMTP sink that offers STARTTLS and a login,
// and the tests check exit codes, output and the messages the sink received. One certificate
// authority shared by the suite signs the sink's certificate, and the settings file that
// writeSettings writes names it. Each test writes a password file with chosen permissions, then
// the settings that point at that file and the sink's port, then calls run. Output and files are
// searched for kPassword to prove it does not leak.
const QByteArray kPassword = "Zq7-report-pw";

class MailCommand : public AnalysisTest {
protected:
    // One CA for the whole suite, created once the application object exists and deleted when the
    // suite ends.
    static void SetUpTestSuite() {
        varnek::test::ensureApplication();
        ca = new TestCa;
    }
    static void TearDownTestSuite() {
        delete ca;
        ca = nullptr;
    }

    void SetUp() override {
        // Every test needs the CA files; then one arrester with two resistive readings is added
        // for the mail command to report on.
        ASSERT_TRUE(ca->made());
        addArrester(arrester(10200001));
        addResistive(10200001, at(2), 1.25, 2.5, 50);
        addResistive(10200001, at(3, 14, 5, 9), 12.5, 25, 50);
    }

    // The configuration root inside the test's home, also passed to the program as
    // XDG_CONFIG_HOME.
    QString config() const { return home.filePath(QStringLiteral("config")); }

    void writeSettings(unsigned short port, const QString& passwordFile) {
        // The settings go to OZR_VUD/MailSettings.conf under that root: the server on loopback,
        // STARTTLS, the user pc17 and the given port.
        QDir(config()).mkpath(QStringLiteral("OZR_VUD"));
        // The two-argument arg fills %2 with the CA file and %3 with the password file.
        varnek::test::ReportFiles::write(
            QDir(config()).filePath(QStringLiteral("OZR_VUD/MailSettings.conf")),
            QStringLiteral("[General]\nFromAddress=lab@example.org\nFromName=Test Lab\nToAddress=ops@example.org\n"
                           "MailServer=127.0.0.1\nUID=pc17\nSubject=Leakage report\nPort=%1\nSecurity=STARTTLS\n"
                           "CAFile=%2\nPasswordFile=%3\n")
                .arg(port)
                .arg(ca->file(QStringLiteral("ca.pem")), passwordFile)
                .toUtf8());
    }

    QString passwordFile(QFileDevice::Permissions permissions) {
        const QString path = home.filePath(QStringLiteral("mail.pw"));
        // Any file from an earlier call is removed so the new one is written from scratch and gets
        // exactly these permissions.
        QFile::remove(path);
        varnek::test::ReportFiles::write(path, kPassword + "\n");
        QFile::setPermissions(path, permissions);
        return path;
    }

    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // Every XDG location points into the home, so what the program writes stays there; the runtime
    // directory is made owner-only.
    Run run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // No keyring: the password file is the only source.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        p.setProcessEnvironment(env);
        // VARNEK_CLI is the program path fixed at build time; --data-dir points the program at the
        // fixture's data directory.
        p.start(QStringLiteral(VARNEK_CLI), QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
        Run r;
        // After 120 s without finishing, the Run comes back with exit code -1 and no output; a
        // crash also gives -1.
        if (!p.waitForFinished(120000)) return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // Files under `root` whose bytes hold the password.
    static QStringList holdingPassword(const QString& root) {
        QStringList found;
        // Hidden files and subdirectories are searched too; the password file itself is skipped.
        for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            if (path.endsWith(QStringLiteral("mail.pw"))) continue;
            QFile f(path);
            // Files that cannot be opened are passed over.
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(kPassword)) found << path;
        }
        return found;
    }

    static TestCa* ca;
    QTemporaryDir home;
};

TestCa* MailCommand::ca = nullptr;

TEST_F(MailCommand, MailsTheChosenReadingOverStartTlsWithALogin) {
    // The sink is given the login pc17 with kPassword.
    SmtpSink sink(QStringLiteral("normal"),
                  ca->serverOptions(QStringLiteral("server")) + QStringList{QStringLiteral("--login"),
                                                                            QStringLiteral("pc17:") + kPassword});
    ASSERT_NE(sink.port(), 0);
    // An owner read-write password file, which the program accepts.
    writeSettings(sink.port(), passwordFile(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    struct Send {
        QStringList args;
        QString picture1;  // names the reading
        QString recipient;
    };
    // The first send relies on the settings' recipient and default reading. The second picks a
    // reading with --date and a recipient with --to, and the reading's time shows in the second
    // attachment's name.
    const Send sends[] = {
        {{QStringLiteral("10200001")}, QStringLiteral("harm1_10200001_05-03-202414-05-09.bmp"), QStringLiteral("ops@example.org")},
        {{QStringLiteral("10200001"), QStringLiteral("--date"), QStringLiteral("2024-05-02 09:00:00"), QStringLiteral("--to"),
          QStringLiteral("chief@example.org")},
         QStringLiteral("harm1_10200001_05-02-202409-00-00.bmp"), QStringLiteral("chief@example.org")},
    };
    int n = 0;
    for (const Send& s : sends) {
        const Run r = run(QStringList{QStringLiteral("mail")} + s.args);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        // Each run must report every step of the exchange on standard output.
        for (const char* line : {"Starting TLS", "Certificate verified: 127.0.0.1", "Authenticated as pc17", "Connected",
                                 "Mail succesfully sent"})
            EXPECT_TRUE(r.out.contains(line)) << line << "\n" << r.out.toStdString();
        ++n;
        // The sink's count grows by one per send, and message(n) is read only once it has reached
        // n.
        ASSERT_TRUE(varnek::test::waitUntil([&] { return sink.messageCount() == n; }));
        const QJsonObject m = sink.message(n);
        EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool());
        EXPECT_EQ(m.value(QStringLiteral("login")).toString(), QStringLiteral("pc17"));
        EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{s.recipient});
        const auto a = SmtpSink::attachments(m);
        // Three attachments: the HTML report first, then a bitmap named after the reading.
        ASSERT_EQ(a.size(), 3u);
        EXPECT_EQ(a[0].filename, QStringLiteral("report.htm"));
        EXPECT_TRUE(a[0].data.contains("Resistive leakage current data report"));
        EXPECT_EQ(a[1].filename, s.picture1);
        EXPECT_TRUE(a[1].data.startsWith("BM"));
        // The password never appears in the program's output.
        EXPECT_FALSE(r.out.contains(kPassword));
    }
    // Every login the sink saw happened over TLS.
    for (const QJsonValue& l : sink.logins()) EXPECT_TRUE(l.toObject().value(QStringLiteral("tls")).toBool());
    // No copy of the password is left in the configuration, cache, data home or data directory.
    EXPECT_EQ(holdingPassword(config()), QStringList());
    EXPECT_EQ(holdingPassword(home.filePath(QStringLiteral("cache"))), QStringList());
    EXPECT_EQ(holdingPassword(home.filePath(QStringLiteral("data"))), QStringList());
    EXPECT_EQ(holdingPassword(dir.path()), QStringList());
}

TEST_F(MailCommand, RefusesAPasswordFileOthersCanRead) {
    SmtpSink sink(QStringLiteral("normal"),
                  ca->serverOptions(QStringLiteral("server")) + QStringList{QStringLiteral("--login"),
                                                                            QStringLiteral("pc17:") + kPassword});
    ASSERT_NE(sink.port(), 0);
    // ReadOther makes the file readable by others, so the program must refuse to send.
    writeSettings(sink.port(), passwordFile(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    const Run r = run({QStringLiteral("mail"), QStringLiteral("10200001")});
    EXPECT_EQ(r.exitCode, 1);
    // A single error line that names the reason but not the password, and the sink sees no message
    // and no login.
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("can be read or changed by others")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(kPassword));
    EXPECT_FALSE(r.out.contains(kPassword));
    EXPECT_EQ(sink.messageCount(), 0);
    EXPECT_TRUE(sink.logins().isEmpty());
}

TEST_F(MailCommand, WrongUsageAndUnknownReadings) {
    // Port 25 and an owner-read-only password file complete the settings; every case below is
    // expected to fail.
    writeSettings(25, passwordFile(QFileDevice::ReadOwner));
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    // Exit code 2 for bad usage (no serial, an unknown option, --date without a value) and 1 for a
    // serial or reading that does not exist. Each error names what was wrong.
    for (const Case& c : {Case{{}, 2, "serial"}, Case{{QStringLiteral("10200001"), QStringLiteral("--bogus")}, 2, "--bogus"},
                          Case{{QStringLiteral("10200001"), QStringLiteral("--date")}, 2, "--date"},
                          Case{{QStringLiteral("10299999")}, 1, "no sensor 10299999"},
                          Case{{QStringLiteral("10200001"), QStringLiteral("--date"), QStringLiteral("2024-05-09 09:00:00")}, 1,
                               "no resistive reading shown at 2024-05-09 09:00:00"}}) {
        const Run r = run(QStringList{QStringLiteral("mail")} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace varnek::analysis::testing
