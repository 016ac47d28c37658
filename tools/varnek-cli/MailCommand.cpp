#include "Cli.h"

#include "analysis/LeakageHistory.h"
#include "base/Prompter.h"
#include "base/UserPaths.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "mail/MailComponent.h"
#include "mail/MailPassword.h"
#include "mail/MailSettingsStore.h"
#include "reports/ui/ReportCommands.h"

#include <QEventLoop>

namespace varnek::cli {

namespace {

// The one line on standard error that ends a failed mail command.
int failed(CommandEnv& env, const QString& why) {
    env.err << "varnek-cli: mail: " << why << '\n';
    return kFailed;
}

// Runs the command's event loop until `done` holds, looking after each report of the component;
// the component's own time-outs end every wait for the server.
void waitFor(mail::MailComponent& component, const std::function<bool()>& done) {
    QEventLoop loop;
    const auto check = [&] {
        if (done()) loop.quit();
    };
    QObject::connect(&component, &mail::MailComponent::stateChanged, &loop, check);
    QObject::connect(&component, &mail::MailComponent::event, &loop, check);
    QObject::connect(&component, &mail::MailComponent::error, &loop, check);
    if (!done()) loop.exec();
}

}  // namespace

// mail SERIAL [--date "YYYY-MM-DD HH:MM:SS"] [--to ADDRESS]: mails the report of one resistive
// reading of the sensor (the latest shown one unless --date names another) with the stored mail
// settings, as the mail window's Connect and Send would, printing the log lines.
int mailCommand(CommandEnv& env) {
    QString serialText;
    QString date;
    QString to;
    for (qsizetype i = 0; i < env.args.size(); ++i) {
        const QString& a = env.args[i];
        if ((a == QStringLiteral("--date") || a == QStringLiteral("--to")) && i + 1 < env.args.size()) {
            (a == QStringLiteral("--date") ? date : to) = env.args[++i];
        } else if (serialText.isEmpty() && !a.startsWith(QStringLiteral("--"))) {
            serialText = a;
        } else {
            env.err << "varnek-cli: mail: unexpected argument " << a << '\n';
            return kUsage;
        }
    }
    bool ok = false;
    const qint64 serial = serialText.toLongLong(&ok);
    if (!ok || serial <= 0) {
        env.err << "varnek-cli: mail: give the sensor serial number\n";
        return kUsage;
    }

    const std::optional<mail::MailSettings> settings = mail::MailSettingsStore::forUser().load();
    if (!settings) return failed(env, QStringLiteral("no mail settings; save them in the mail window first"));
    const auto security = mail::securityFromText(settings->security);
    if (!security)
        return failed(env, QStringLiteral("Security \"%1\" is none of None, STARTTLS, TLS").arg(settings->security));
    const auto port = mail::portFromText(settings->port, 25);
    if (!port) return failed(env, QStringLiteral("Port \"%1\" is not a port number").arg(settings->port));

    // The report, exactly as the analysis window's "Mail Report" writes it.
    auto database = db::Database::open(env.paths.lcmdataDir);
    const auto sensor = db::ArresterTable(*database).findById(serial);
    if (!sensor) return failed(env, QStringLiteral("no sensor %1").arg(serial));
    const auto history = analysis::loadResistiveHistory(*database, serial, sensor->updated);
    int row = static_cast<int>(history.size()) - 1;
    if (!date.isEmpty()) {
        row = -1;
        for (std::size_t i = 0; i < history.size(); ++i)
            if (history[i].myDate == date) row = static_cast<int>(i);
    }
    if (row < 0)
        return failed(env, date.isEmpty() ? QStringLiteral("sensor %1 has no resistive reading shown").arg(serial)
                                          : QStringLiteral("sensor %1 has no resistive reading shown at %2").arg(serial).arg(date));
    reports::LeakageReportInput input;
    input.arrester = sensor;
    input.resistive = true;
    for (const auto& r : history) input.resistiveRows.push_back(analysis::toRecord(r));
    input.currentRow = row;
    input.resistiveRows[std::size_t(row)] =
        analysis::toRecord(history[std::size_t(row)], analysis::loadMeasurements(*database, serial, history[std::size_t(row)].myDate));
    ScriptedPrompter prompter;
    const auto files = reports::mailLeakageReport(input, workDirectory(env.paths), prompter);
    if (!files) return failed(env, prompter.asked().empty() ? QStringLiteral("the report could not be written")
                                                            : prompter.asked().back().text);

    // The password: never on the command line, only from the password file or the keyring.
    QString password;
    if (*security != mail::MailSecurity::None && !settings->uid.isEmpty()) {
        if (!settings->passwordFile.isEmpty()) {
            const PasswordRead read = mail::readPasswordFile(settings->passwordFile);
            if (!read.password) return failed(env, read.problem);
            password = *read.password;
        } else {
            QEventLoop loop;
            QObject context;
            keyring::read(&context, mail::kKeyringService, mail::keyringKey(settings->uid, settings->mailServer), [&](PasswordRead r) {
                if (r.password) password = *r.password;
                loop.quit();
            });
            loop.exec();
        }
    }

    mail::MailComponent component;
    QString lastError;
    bool sent = false;
    QObject::connect(&component, &mail::MailComponent::event, [&](mail::MailEvent e) {
        env.out << mail::mailEventLine(e) << '\n';
        env.out.flush();
        if (e == mail::MailEvent::Success) sent = true;
    });
    QObject::connect(&component, &mail::MailComponent::progress, [&](const QString& line) {
        env.out << line << '\n';
        env.out.flush();
    });
    QObject::connect(&component, &mail::MailComponent::error, [&](const QString& line) {
        env.out << line << '\n';
        env.out.flush();
        lastError = line;
    });
    component.setHost(settings->mailServer);
    component.setUserId(settings->uid);
    component.setPort(*port);
    component.setSecurity(*security, settings->caFile);
    component.setPassword(password);
    component.connectToServer();
    waitFor(component, [&] { return component.state() != mail::MailState::Connecting; });
    if (!component.isConnected()) return failed(env, lastError.isEmpty() ? QStringLiteral("not connected") : lastError);

    mail::OutgoingMail m;
    m.fromAddress = settings->fromAddress;
    m.fromName = settings->fromName;
    m.toAddress = to.isEmpty() ? settings->toAddress : to;
    m.subject = settings->subject;
    m.reportFile = files->report.reportFile;
    m.pictureFiles = {files->report.currentPicture, files->report.probePicture};
    lastError.clear();
    component.sendMail(m);
    // A send ends in success, or in an error line (after FAILURE, or alone when refused before
    // anything went out). Reason lines still queued arrive while the line is closed below.
    waitFor(component, [&] { return sent || !lastError.isEmpty() || !component.isConnected(); });
    component.disconnectFromServer();
    waitFor(component, [&] { return !component.isConnected(); });
    if (!sent) return failed(env, lastError.isEmpty() ? QStringLiteral("the mail was not sent") : lastError);
    return kOk;
}

}  // namespace varnek::cli
