/*
 * Drives the mail setup window as a user would, with keyboard and mouse. Every test runs against a
 * temporary settings folder: initTestCase points user-scope QSettings at it, installSettings
 * writes the settings file there, and cleanup deletes that subfolder after each test, so each test
 * starts with nothing stored. Connections go to local ports: an SmtpSink that records what it
 * receives, or a socket that is bound but never listens. Help requests from the window are
 * captured in help_ instead of opening a viewer.
 */
#include "mail/MailWindow.h"
#include "mail/Mailform.h"

#include "UserInput.h"

#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"

#include "MailFixture.h"
#include "SmtpSink.h"
#include "TestCa.h"

#include "widgets/Passwordform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QScrollBar>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace varnek;
using namespace varnek::mail;
using varnek::test::ReportFiles;
using varnek::test::SmtpSink;
using varnek::test::TestCa;
namespace user = varnek::testing::user;

namespace {

// Text that Load puts into each of the five fields when it finds no stored settings.
const QString kNoSettings = QStringLiteral("No registry found");

// A port where nothing listens: bound, so no one else takes it, but never listening.
class ClosedPortForWindow {
public:
    // The address is value-initialised, so sin_port is 0 and bind lets the kernel pick a free
    // loopback port; getsockname then reads that port back. Without listen(), a connect to it is
    // refused. If socket, bind or getsockname fails, port_ stays 0, which the test checks before
    // it uses the port.
    ClosedPortForWindow() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~ClosedPortForWindow() { ::close(fd_); }
    unsigned short port() const { return port_; }

private:
    // -1 until socket() succeeds.
    int fd_ = -1;
    // 0 means no port could be bound.
    unsigned short port_ = 0;
};

// Whether the user saw Connect and Send both disabled at some moment (the window connecting),
// however short the moment was.
class SawBothDisabled : public QObject {
public:
    // Both buttons are watched because the state that matters is the pair: either one changing can
    // complete the "both disabled" moment.
    SawBothDisabled(QWidget* connect, QWidget* send) : connect_(connect), send_(send) {
        connect->installEventFilter(this);
        send->installEventFilter(this);
    }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // EnabledChange arrives after the flag has changed, so isEnabled() already gives the new
        // state. A disabled state that lasts less than one repaint is still caught here. Returning
        // false lets the event go on as usual.
        if (event->type() == QEvent::EnabledChange && !connect_->isEnabled() && !send_->isEnabled()) seen = true;
        return false;
    }

private:
    QWidget* connect_;
    QWidget* send_;
};

// Clicks into the field and types `text` over what it held.
void typeInto(QLineEdit* field, const QString& text) {
    // Ctrl+A selects everything in the field, so the typed text replaces the old contents instead
    // of being appended.
    user::click(field);
    user::key(Qt::Key_A, Qt::ControlModifier);
    user::type(text);
}

}  // namespace

class MailformTest : public QObject {
    Q_OBJECT

private:
    // Holds both the user-scope QSettings files and the OZR_VUD settings folder for the whole run.
    QTemporaryDir config_;
    AppContext context_;
    // Topics passed to context_.openHelp, in the order they were requested.
    std::vector<int> help_;

    // The file the window's settings store reads and writes under the redirected user scope, as
    // the load and save tests show.
    QString settingsFile() const { return config_.filePath(QStringLiteral("OZR_VUD/MailSettings.conf")); }

    void installSettings(const QByteArray& text) {
        // QFile::open does not create missing directories, so the folder is made first.
        QDir(config_.path()).mkpath(QStringLiteral("OZR_VUD"));
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The window on screen with the keyboard, as after the user opened it.
    std::unique_ptr<TMailSetupForm> window(const ReportFiles& files, unsigned short port = 25) {
        // The 1500 ms timeout keeps the failing-connection tests short. Port 25 is used only by
        // tests that never connect or that load a port from settings.
        SmtpOptions o;
        o.port = port;
        o.timeout = std::chrono::milliseconds(1500);
        // The window gets the report files to attach from files.mailed(): the report plus two
        // pictures, as the attachment checks show.
        auto w = std::make_unique<TMailSetupForm>(nullptr, context_, MailSettingsStore::forUser(), files.mailed(), o);
        // Only a warning: the keyboard steps that follow fail on their own if the window has no
        // focus.
        if (!user::showActive(w.get())) qWarning("the mail window did not get the keyboard");
        return w;
    }

    // Fields in on-screen order. The tests compare against this list, so QStringList(5) means five
    // empty fields.
    static QStringList fieldTexts(const TMailSetupForm& w) {
        return {w.txtHost->text(), w.txtUserId->text(), w.txtFromAddress->text(), w.txtFromName->text(),
                w.txtToAddress->text()};
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Both formats are redirected, so whichever format the store uses lands in config_ and
        // never in the tester's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_.path());
        // Records the topic instead of opening the help viewer, so the tests can check which topic
        // F1 asked for.
        context_.openHelp = [this](QWidget*, int topic) { help_.push_back(topic); };
        // Never the tester's own keyring: without a session bus the window finds none and asks.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Runs after each test function, so settings saved by one test cannot be loaded by the next.
    void cleanup() { QDir(config_.filePath(QStringLiteral("OZR_VUD"))).removeRecursively(); }

    void layoutAtOpening() {
        ReportFiles files;
        auto w = window(files);
        QCOMPARE(w->windowTitle(), QStringLiteral("VARNEK-II Mail Setup"));
        QVERIFY(!w->isModal());
        QCOMPARE(helpContextOf(w.get()), 20);

        QStringList labels;
        for (const QLabel* l : w->findChildren<QLabel*>()) labels << l->text();
        for (const char* text : {"Mail Configuration", "Host", "user id", "from address", "from name", "to address", "Message Body"})
            QVERIFY2(labels.contains(QLatin1String(text)), text);
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Mail Configuration")) QVERIFY(l->font().bold());

        QCOMPARE(w->btnSave->text(), QStringLiteral("Save Configuration"));
        QCOMPARE(w->btnLoad->text(), QStringLiteral("Load Configuration"));
        QCOMPARE(w->btnConnect->text(), QStringLiteral("Connect"));
        QCOMPARE(w->btnSend->text(), QStringLiteral("Send"));
        QCOMPARE(w->btnClose->text(), QStringLiteral("Close"));
        QVERIFY(w->btnConnect->isEnabled());
        QVERIFY(!w->btnSend->isEnabled());
        // All five fields open empty: nothing is loaded until the user clicks Load.
        QCOMPARE(fieldTexts(*w), QStringList(5));
        QVERIFY(w->txtBody->text().isEmpty());
        QCOMPARE(w->lstLog->count(), 0);

        user::click(w->txtHost);
        user::key(Qt::Key_F1);
        QCOMPARE(help_, std::vector<int>{20});
    }

    void loadAndSaveWithoutStoredSettings() {
        ReportFiles files;
        auto w = window(files);
        user::click(w->btnLoad);
        // With no settings file, Load fills every field with kNoSettings instead of leaving them
        // blank.
        QCOMPARE(fieldTexts(*w), QStringList(5, kNoSettings));
        // Saving fields that hold only that placeholder creates no file and adds no log line.
        user::click(w->btnSave);
        QVERIFY(!QFileInfo::exists(settingsFile()));
        QCOMPARE(w->lstLog->count(), 0);  // nothing reported
    }

    void loadAndSaveStoredSettings() {
        // Subject is stored in the file but has no field in this test's window, so it can only
        // survive a Save if the window kept it from Load.
        installSettings("[General]\nFromAddress=lab@example.org\nFromName=Test Lab\nToAddress=ops@example.org\n"
                        "MailServer=127.0.0.1\nUID=pc17\nSubject=Leakage report\n");
        ReportFiles files;
        auto w = window(files);
        user::click(w->btnLoad);
        QCOMPARE(fieldTexts(*w), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("pc17"), QStringLiteral("lab@example.org"),
                                              QStringLiteral("Test Lab"), QStringLiteral("ops@example.org")}));

        // The subject, which the window does not show, is saved back as it was loaded.
        typeInto(w->txtFromName, QStringLiteral("Field Team"));
        user::click(w->btnSave);
        // Read back through the store, not the raw file, so the test checks values rather than
        // file formatting.
        const auto stored = MailSettingsStore::forUser().load();
        QVERIFY(stored.has_value());
        QCOMPARE(stored->fromName, QStringLiteral("Field Team"));
        QCOMPARE(stored->subject, QStringLiteral("Leakage report"));
    }

    void connectSendTwiceDisconnect() {
        SmtpSink sink;
        QVERIFY(sink.port() != 0);
        installSettings("[General]\nFromAddress=lab@example.org\nFromName=Test Lab\nToAddress=ops@example.org\n"
                        "MailServer=127.0.0.1\nUID=pc17\nSubject=Leakage report\n");
        ReportFiles files;
        auto w = window(files, sink.port());
        user::click(w->btnLoad);

        // The watcher is installed before the click, or the short connecting state could pass
        // unseen.
        SawBothDisabled connecting(w->btnConnect, w->btnSend);
        user::click(w->btnConnect);
        // Send becomes enabled only once the connection is up; 20 s leaves room on a slow test
        // machine.
        QTRY_VERIFY_WITH_TIMEOUT(w->btnSend->isEnabled(), 20000);
        QVERIFY(connecting.seen);
        QCOMPARE(w->btnConnect->text(), QStringLiteral("Disconnect"));
        QVERIFY(w->btnConnect->isEnabled());
        // Exactly two lines, so any extra message during connecting fails the test.
        QCOMPARE(w->logLines(), (QStringList{QStringLiteral("Host resolved"), QStringLiteral("Connected")}));
        user::screenshot(w.get(), QStringLiteral("mail-connected"));

        typeInto(w->txtBody, QStringLiteral("Report attached"));
        // Two clicks in a row: each must send its own message, and the connection must stay open
        // for the second.
        user::click(w->btnSend);
        user::click(w->btnSend);
        QTRY_COMPARE_WITH_TIMEOUT(w->logLines().count(QStringLiteral("Mail succesfully sent")), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(sink.messageCount(), 2, 20000);
        for (int n = 1; n <= 2; ++n) {
            const QJsonObject m = sink.message(n);
            QCOMPARE(m.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject")).toString(),
                     QStringLiteral("Leakage report"));
            QCOMPARE(m.value(QStringLiteral("body")).toString().trimmed(), QStringLiteral("Report attached"));
            // Three attachments: the report and the two pictures from ReportFiles.
            QCOMPARE(SmtpSink::attachments(m).size(), size_t(3));
        }
        QCOMPARE(w->btnConnect->text(), QStringLiteral("Disconnect"));

        // The same button, now labelled Disconnect, closes the connection.
        user::click(w->btnConnect);
        QTRY_COMPARE_WITH_TIMEOUT(w->btnConnect->text(), QStringLiteral("Connect"), 20000);
        QVERIFY(w->btnConnect->isEnabled());
        QVERIFY(!w->btnSend->isEnabled());
        QCOMPARE(w->logLines().last(), QStringLiteral("Disconnect"));
        user::screenshot(w.get(), QStringLiteral("mail-disconnected"));
    }

    void failedConnectionEnablesConnectAgain() {
        // The sink runs in its "silent" mode, and the window must give up connecting within its
        // timeout.
        SmtpSink silent(QStringLiteral("silent"));
        QVERIFY(silent.port() != 0);
        ReportFiles files;
        auto w = window(files, silent.port());
        typeInto(w->txtHost, QStringLiteral("127.0.0.1"));
        typeInto(w->txtUserId, QStringLiteral("pc17"));
        user::click(w->btnConnect);
        // Connect is disabled at once after the click, while the attempt runs.
        QVERIFY(!w->btnConnect->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(w->btnConnect->isEnabled(), 20000);
        QCOMPARE(w->btnConnect->text(), QStringLiteral("Connect"));
        QVERIFY(!w->btnSend->isEnabled());
        const QStringList log = w->logLines();
        // Three lines. Only the first two are fixed, so the third may carry any reason text.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.mid(0, 2), (QStringList{QStringLiteral("Host resolved"), QStringLiteral("Connection Failed")}));
    }

    // A settings file can carry what no one can type into the field.
    void lineBreakInHostIsRefused() {
        installSettings("[General]\nMailServer=127.0.0.1\\r\\nQUIT\nUID=pc17\n");
        ReportFiles files;
        auto w = window(files);
        user::click(w->btnLoad);
        QCOMPARE(w->txtHost->text(), QStringLiteral("127.0.0.1\r\nQUIT"));
        user::click(w->btnConnect);
        QTRY_VERIFY_WITH_TIMEOUT(w->btnConnect->isEnabled(), 20000);
        // The refusal is the only log line: there is no "Host resolved", so the host is checked
        // before any lookup.
        QCOMPARE(w->logLines(), QStringList{QStringLiteral("Refused: \"Host\" holds a line break")});
    }

    // "Mail Report" chosen again, for another reading: the open window comes back, now sending
    // the new reading's report, and says which one.
    void mailReportAgainRaisesTheOpenWindow() {
        ReportFiles files;
        QWidget owner;
        QVERIFY(user::showActive(&owner));
        // A QPointer is used so a later check would see the window gone if the second call had
        // destroyed it.
        QPointer<TMailSetupForm> first = openMailWindow(&owner, context_, files.mailed());
        QVERIFY(first);
        QTRY_VERIFY(first->isActiveWindow());
        const QLocale locale;
        // The label is built with the current locale's formats, so the test passes under any
        // locale.
        QCOMPARE(first->lblReading->text(),
                 QStringLiteral("Sends the report of arrester 10510123, measured %1 %2")
                     .arg(locale.toString(QDate(2004, 3, 17), QLocale::ShortFormat),
                          locale.toString(QTime(14, 5, 9), QLocale::LongFormat)));
        user::click(first->txtHost);
        // Typed text that must still be there after the second call, which proves the window was
        // reused and not rebuilt.
        user::type(QStringLiteral("kept"));

        const QString later1 = QStringLiteral("harm1_10510123_05-29-2025.bmp");
        const QString later3 = QStringLiteral("harm3_10510123_05-29-2025.bmp");
        reports::MailedReport later = files.mailed();
        later.currentPicture = files.dir.filePath(later1);
        later.probePicture = files.dir.filePath(later3);
        later.measuredAt = QDateTime(QDate(2025, 5, 29), QTime(0, 0));
        TMailSetupForm* second = openMailWindow(&owner, context_, later);
        // The second call returns the same window, and the owner still has only one.
        QCOMPARE(second, first.data());
        QCOMPARE(owner.findChildren<TMailSetupForm*>().size(), 1);
        QVERIFY(second->isVisible());
        QCOMPARE(second->attachmentFiles(), (QStringList{files.reportPath(), files.dir.filePath(later1),
                                                         files.dir.filePath(later3)}));
        QCOMPARE(second->lblReading->text(),
                 QStringLiteral("Sends the report of arrester 10510123, measured %1 %2")
                     .arg(locale.toString(QDate(2025, 5, 29), QLocale::ShortFormat),
                          locale.toString(QTime(0, 0), QLocale::LongFormat)));
        QCOMPARE(second->txtHost->text(), QStringLiteral("kept"));
    }

    // A refused connection says so in the log, and a line longer than the list scrolls sideways.
    void walkRefusedConnection() {
        // Connecting to this port is refused at once, unlike the silent sink, which has to time
        // out.
        ClosedPortForWindow closed;
        QVERIFY(closed.port() != 0);
        ReportFiles files;
        auto w = window(files, closed.port());
        QVERIFY(user::showActive(w.get()));
        user::click(w->txtHost);
        user::type(QStringLiteral("127.0.0.1"));
        user::key(Qt::Key_F1);
        QCOMPARE(help_.back(), 20);
        user::click(w->txtUserId);
        user::type(QStringLiteral("pc17"));
        user::click(w->btnConnect);
        QTRY_VERIFY_WITH_TIMEOUT(w->btnConnect->isEnabled(), 20000);
        const QStringList log = w->logLines();
        // The whole log goes into the failure message, so a different reason can be seen on
        // failure.
        QVERIFY2(log.last().endsWith(QStringLiteral("Connection refused")), qPrintable(log.join(QLatin1Char('|'))));
        user::screenshot(w.get(), QStringLiteral("mail-refused"));
        // The whole line can be brought into view.
        const QFontMetrics metrics(w->lstLog->font());
        // The refusal line is wider than the list's viewport, so the scroll bar checks below are
        // meaningful.
        QVERIFY(metrics.horizontalAdvance(log.last()) > w->lstLog->viewport()->width());
        QVERIFY(w->lstLog->horizontalScrollBar()->isVisible());
        QVERIFY(w->lstLog->horizontalScrollBar()->maximum() > 0);
    }

    // A new user fills in the window and saves: the settings are made, with the new fields and
    // without any password.
    void saveMakesTheSettingsOfANewUser() {
        ReportFiles files;
        auto w = window(files);
        // Confirms that cleanup left no settings behind, so the file seen later was written by
        // this Save.
        QVERIFY(!QFileInfo::exists(settingsFile()));
        typeInto(w->txtHost, QStringLiteral("mail.example.org"));
        typeInto(w->txtUserId, QStringLiteral("pc17"));
        typeInto(w->txtFromAddress, QStringLiteral("lab@example.org"));
        typeInto(w->txtToAddress, QStringLiteral("ops@example.org"));
        typeInto(w->txtSubject, QStringLiteral("Leakage report"));
        typeInto(w->txtPort, QStringLiteral("587"));
        // Fails the test if STARTTLS is not among the combo box's entries.
        QVERIFY(user::choose(w->cmbSecurity, QStringLiteral("STARTTLS")));
        user::click(w->btnSave);

        const auto stored = MailSettingsStore::forUser().load();
        QVERIFY(stored.has_value());
        QCOMPARE(stored->mailServer, QStringLiteral("mail.example.org"));
        QCOMPARE(stored->subject, QStringLiteral("Leakage report"));
        QCOMPARE(stored->port, QStringLiteral("587"));
        QCOMPARE(stored->security, QStringLiteral("STARTTLS"));

        // A fresh window shows them again.
        auto again = window(files);
        user::click(again->btnLoad);
        QCOMPARE(again->txtSubject->text(), QStringLiteral("Leakage report"));
        QCOMPARE(again->txtPort->text(), QStringLiteral("587"));
        QCOMPARE(again->cmbSecurity->currentText(), QStringLiteral("STARTTLS"));
    }

    // STARTTLS with a login: the window asks for the password, the report goes out encrypted
    // after the login, and the password is nowhere in the settings, the user's directories or
    // the log.
    void startTlsWithLogin() {
        TestCa ca;
        QVERIFY(ca.made());
        const QString password = QStringLiteral("Wx9-window-pw");
        // The sink gets TLS options from the test CA and accepts only the login pc17 with this
        // password.
        SmtpSink sink(QStringLiteral("normal"), ca.serverOptions(QStringLiteral("server")) +
                                                    QStringList{QStringLiteral("--login"), QStringLiteral("pc17:") + password});
        QVERIFY(sink.port() != 0);
        installSettings(QStringLiteral("[General]\nFromAddress=lab@example.org\nFromName=Test Lab\nToAddress=ops@example.org\n"
                                       "MailServer=127.0.0.1\nUID=pc17\nSubject=Leakage report\nPort=%1\nSecurity=STARTTLS\n"
                                       "CAFile=%2\n")
                            .arg(sink.port())
                            .arg(ca.file(QStringLiteral("ca.pem")))
                            .toUtf8());
        ReportFiles files;
        auto w = window(files);
        user::click(w->btnLoad);
        QCOMPARE(w->cmbSecurity->currentText(), QStringLiteral("STARTTLS"));
        QCOMPARE(w->txtPort->text(), QString::number(sink.port()));

        user::Questions questions;
        bool asked = false;
        // The handler fills in only the password form; any other dialog is returned from
        // untouched.
        questions.onDialog([&](QWidget* dialog) {
            auto* form = qobject_cast<TPasswordForm*>(dialog);
            if (!form) return;
            asked = true;
            // The password must be masked while typed.
            QCOMPARE(form->txtPassword->echoMode(), QLineEdit::Password);
            user::click(form->txtPassword);
            user::type(password);
            user::click(form->buttons->button(QDialogButtonBox::Ok));
        });
        user::click(w->btnConnect);
        QTRY_VERIFY_WITH_TIMEOUT(w->btnSend->isEnabled(), 20000);
        QVERIFY(asked);
        // Log order: host lookup, TLS upgrade, certificate check, login, connected. The
        // certificate line is checked only for its prefix.
        const QStringList connected = w->logLines();
        QCOMPARE(connected.first(), QStringLiteral("Host resolved"));
        QCOMPARE(connected.at(1), QStringLiteral("Starting TLS"));
        QVERIFY2(connected.at(2).startsWith(QStringLiteral("Certificate verified: 127.0.0.1")), qPrintable(connected.join('|')));
        QCOMPARE(connected.mid(3), (QStringList{QStringLiteral("Authenticated as pc17"), QStringLiteral("Connected")}));
        user::screenshot(w.get(), QStringLiteral("mail-starttls-login"));

        user::click(w->btnSend);
        QTRY_COMPARE_WITH_TIMEOUT(w->logLines().count(QStringLiteral("Mail succesfully sent")), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(sink.messageCount(), 1, 20000);
        const QJsonObject m = sink.message(1);
        // The sink reports that this message arrived over TLS under the login pc17.
        QVERIFY(m.value(QStringLiteral("tls")).toBool());
        QCOMPARE(m.value(QStringLiteral("login")).toString(), QStringLiteral("pc17"));
        QCOMPARE(SmtpSink::attachments(m).size(), size_t(3));
        QCOMPARE(m.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject")).toString(),
                 QStringLiteral("Leakage report"));

        // Saving after a successful login is the point where a password could be written to disk,
        // so the scans below run after it.
        user::click(w->btnSave);
        QVERIFY(!w->logLines().join('\n').contains(password));
        // Hidden files and subfolders are included, so any file the window wrote under config_ is
        // read and checked for the password.
        for (QDirIterator it(config_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(password.toUtf8()), qPrintable(f.fileName()));
        }
    }

    void closeHidesAndTheOwnerEndsTheWindow() {
        ReportFiles files;
        // The owner is on the heap so the test can delete it and watch the window go with it.
        auto* owner = new QWidget;
        QVERIFY(user::showActive(owner));
        QPointer<TMailSetupForm> w = openMailWindow(owner, context_, files.mailed());
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        // The window is a child of the owner, which is what lets deleting the owner destroy it.
        QCOMPARE(w->parentWidget(), owner);
        QCOMPARE(w->attachmentFiles(), (QStringList{files.reportPath(), files.picture1Path(), files.picture2Path()}));

        QTRY_VERIFY(w->isActiveWindow());
        // Close only hides the window: the QPointer stays set.
        user::click(w->btnClose);
        QVERIFY(w);
        QVERIFY(!w->isVisible());

        // Deleting the owner destroys its child window, and the QPointer becomes null.
        delete owner;
        QVERIFY(!w);
    }
};

QTEST_MAIN(MailformTest)
#include "MailformTest.moc"
