// installed-walk BIN_DIR DATA_DIR PDF SMTP_PORT: what a user does with the reports of the
// installed program, run by the package test as a normal user. BIN_DIR is the installation's
// bin directory (so every path follows the installed layout), DATA_DIR a data directory made by
// `varnek --demo`. It opens the oscillogram of the newest resistive reading of Millbrook / T2 / T,
// previews its report and saves the preview as PDF, then writes the mailed report of the same
// reading and sends it from the mail window to the server on 127.0.0.1:SMTP_PORT. Any question
// the program asks is a failure. Exit status 0 when all of it worked.
#include "analysis/LeakageSession.h"
#include "analysis/ui/Viewdataform.h"
#include "widgets/AppContext.h"
#include "base/Prompter.h"
#include "base/ProgramSettings.h"
#include "base/UserPaths.h"
#include "db/Database.h"
#include "mail/Mailform.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextStream>
#include <QTimer>

using namespace varnek;

namespace {

bool asked = false;

// Every message the program would show is written out and counts as a failure.
class TellingPrompter : public Prompter {
public:
    Button answer(const Question& question) override {
        QTextStream(stderr) << "installed-walk: the program said: " << question.text << '\n';
        asked = true;
        return question.buttons.empty() ? Button::None : question.buttons.front();
    }
};

int fail(const QString& text) {
    QTextStream(stderr) << "installed-walk: " << text << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return fail(QStringLiteral("usage: installed-walk BIN_DIR DATA_DIR PDF SMTP_PORT"));
    const QString pdf = args[3];

    AppContext context;
    context.paths = DataPaths::forDataDir(args[2], args[1]);
    const auto settings = ProgramSettings::forUser(context.paths.defaultSettingsFile);
    context.settings = settings.get();
    context.makePrompter = [](QWidget*) { return std::make_unique<TellingPrompter>(); };

    const auto db = db::Database::open(context.paths.lcmdataDir);
    analysis::LeakageSession session(*db, analysis::manufacturerLookup(context.paths.manufacturerFile(), settings.get()));
    if (!session.choose(QStringLiteral("Millbrook"), QStringLiteral("T2"), QStringLiteral("T")) ||
        session.rowCount(analysis::LeakageMode::Resistive) == 0)
        return fail(QStringLiteral("no resistive readings of Millbrook / T2 / T in ") + args[2]);
    const int newest = session.rowCount(analysis::LeakageMode::Resistive) - 1;

    // Oscillogram window -> Report -> Preview; the preview saves the report as PDF.
    {
        analysis::TFormViewData window(context, nullptr, *session.arrester(), session.measurement(newest));
        window.show();
        bool saved = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* preview = qobject_cast<reports::ReportPreview*>(QApplication::activeModalWidget())) {
                poll.stop();
                saved = preview->savePdf(pdf);
                preview->close();
            }
        });
        poll.start(50);
        window.Preview1->trigger();
        if (!saved || QFileInfo(pdf).size() == 0) return fail(QStringLiteral("the report preview was not saved as PDF"));
    }

    // Leakage current window -> Report -> Mail Report, then "Connect" and "Send" in the mail window.
    TellingPrompter prompter;
    const auto files = reports::mailLeakageReport(
        session.reportInput(analysis::LeakageMode::Resistive, newest, true), workDirectory(context.paths), prompter);
    if (!files) return fail(QStringLiteral("the mailed report was not written"));
    const QString store = QDir(QDir::homePath()).filePath(QStringLiteral("mail-settings.conf"));
    {
        QSettings s(store, QSettings::IniFormat);
        s.setValue(mail::MailSettingsStore::kFromAddress, QStringLiteral("lab@example.org"));
        s.setValue(mail::MailSettingsStore::kFromName, QStringLiteral("Test Lab"));
        s.setValue(mail::MailSettingsStore::kToAddress, QStringLiteral("ops@example.org"));
        s.setValue(mail::MailSettingsStore::kMailServer, QStringLiteral("127.0.0.1"));
        s.setValue(mail::MailSettingsStore::kUid, QStringLiteral("walk.example.org"));
        s.setValue(mail::MailSettingsStore::kSubject, QStringLiteral("Resistive leakage current report"));
    }
    mail::SmtpOptions options;
    options.port = static_cast<unsigned short>(args[4].toUInt());
    mail::TMailSetupForm window(nullptr, context, mail::MailSettingsStore::atFile(store), files->report, options);
    window.show();
    QTest::mouseClick(window.btnLoad, Qt::LeftButton);
    QTest::mouseClick(window.btnConnect, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return window.btnSend->isEnabled(); }, 20000))
        return fail(QStringLiteral("the mail window did not connect: ") + window.logLines().join(QStringLiteral(" | ")));
    QTest::mouseClick(window.btnSend, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return window.logLines().contains(QStringLiteral("Mail succesfully sent")); }, 20000))
        return fail(QStringLiteral("the mail was not sent: ") + window.logLines().join(QStringLiteral(" | ")));
    return asked ? 1 : 0;
}
