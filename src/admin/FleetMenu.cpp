/*
 * Handles the fleet server items of the menu: the settings dialog, and a sync that runs on a
 * FleetSyncJob while a window-modal bar shows its steps. A sync first goes without a password.
 * When the server wants one, passwordNeeded looks in the desktop keyring under "user@server", asks
 * the user if that fails, and runSync starts again. running_ turns away a second SyncClick while a
 * job runs, and the job's end clears it. Messages go through the context's prompter factory when
 * it has one.
 */
#include "admin/FleetMenu.h"

#include "admin/FleetSyncJob.h"
#include "admin/Fleetserverform.h"
#include "base/ProgramSettings.h"
#include "db/FleetServerLogin.h"
#include "widgets/AppContext.h"
#include "base/Keyring.h"
#include "widgets/MessageBoxPrompter.h"
#include "widgets/Passwordform.h"

#include <QProgressDialog>

#include <memory>

namespace varnek::admin {

namespace {

// Tests can supply makePrompter; otherwise real message boxes are shown over `owner`.
std::unique_ptr<Prompter> prompterFor(const AppContext& context, QWidget* owner) {
    if (context.makePrompter) return context.makePrompter(owner);
    return std::make_unique<MessageBoxPrompter>(owner);
}

}  // namespace

FleetMenu::FleetMenu(QWidget* owner, const AppContext& context, Clock clock)
    : QObject(owner), owner_(owner), context_(context), clock_(std::move(clock)) {}

std::optional<FleetMenu::AskedPassword> FleetMenu::askWithDialog(QWidget* owner, const QString& user, const QString& server) {
    // An empty user name is shown in the dialog as "your login".
    TPasswordForm form(owner, user.isEmpty() ? QStringLiteral("your login") : user, server, false);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return AskedPassword{form.password(), form.remember()};
}

void FleetMenu::FleetServerClick() {
    if (!context_.settings) return;
    TFormFleetServer form(owner_, *context_.settings, askPassword_);
    form.exec();
}

void FleetMenu::SyncClick(const std::function<void()>& pulled) {
    if (running_) return;
    const QString conninfo =
        context_.settings ? context_.settings->value(ProgramSettings::kFleetServerConnection).toString() : QString();
    if (conninfo.isEmpty()) {
        prompterFor(context_, owner_)->inform(QStringLiteral("No fleet server is set up. Choose \"Fleet server...\" in "
                                                                  "the Database menu and give its connection first."));
        return;
    }
    runSync(conninfo, std::nullopt, Source::LibpqFiles, pulled);
}

void FleetMenu::passwordNeeded(const QString& conninfo, Source tried, const std::function<void()>& pulled) {
    // An unparsable connection string falls back to default fields, and the keyring key is built
    // from them.
    const auto f = db::FleetServerFields::parse(conninfo).value_or(db::FleetServerFields{});
    const QString key = f.user + QLatin1Char('@') + f.server();
    const auto ask = [this, conninfo, pulled, f, key] {
        const auto asked = askPassword_ ? askPassword_(owner_, f.user, f.server()) : std::nullopt;
        if (!asked) return;
        // The sync starts without waiting for the store to finish, and the store's message is
        // ignored.
        if (asked->remember) keyring::store(this, keyringService(), key, asked->password, [](const QString&) {});
        runSync(conninfo, asked->password, Source::Asked, pulled);
    };
    if (tried == Source::LibpqFiles) {
        // A password remembered earlier comes first; without a keyring, or nothing in it, ask.
        keyring::read(this, keyringService(), key, [this, conninfo, pulled, ask](const PasswordRead& read) {
            if (read.password) runSync(conninfo, read.password, Source::Keyring, pulled);
            else ask();
        });
        return;
    }
    // The remembered password is refused: forget it, and ask.
    if (tried == Source::Keyring) keyring::forget(this, keyringService(), key, [](const QString&) {});
    ask();
}

void FleetMenu::runSync(const QString& conninfo, const std::optional<QString>& password, Source source,
                        const std::function<void()>& pulled) {
    running_ = true;
    // A range of 0 to 0 shows a busy bar until a step reports a total. Minimum duration 0 shows
    // the bar at once, and with auto close and reset off only `end` closes it.
    auto* bar = new QProgressDialog(QStringLiteral("Connecting to the fleet server..."), QStringLiteral("Cancel"), 0, 0, owner_);
    bar->setObjectName(QStringLiteral("SyncProgress"));
    bar->setWindowTitle(QStringLiteral("Synchronise with fleet server"));
    bar->setWindowModality(Qt::WindowModal);
    bar->setMinimumDuration(0);
    bar->setAutoClose(false);
    bar->setAutoReset(false);
    bar->setMinimumWidth(420);
    auto* job = new FleetSyncJob(context_.paths.lcmdataDir, conninfo, clock_, password, this);
    // Removing the button means the job is cancelled only once; one of the outcome signals still
    // follows and closes the bar.
    connect(bar, &QProgressDialog::canceled, job, [bar, job] {
        bar->setLabelText(QStringLiteral("Stopping at the next safe point..."));
        bar->setCancelButton(nullptr);
        job->cancel();
    });
    connect(job, &FleetSyncJob::progress, bar, [bar](const QString& step, qint64 done, qint64 total) {
        // Example: step "pushing readings", done 250, total 1000 gives "Pushing readings (250 of
        // 1000)..."; with done 0 the label carries no count.
        QString text = step.left(1).toUpper() + step.mid(1);
        if (done > 0) text += QStringLiteral(" (%1%2)").arg(done).arg(total > 0 ? QStringLiteral(" of %1").arg(total) : QString());
        bar->setLabelText(text + QStringLiteral("..."));
        if (total > 0) {
            // Steps of a thousandth keep the numbers within the bar's range for any table size.
            bar->setMaximum(1000);
            // done 10,000 of 40,000 gives 250; the min keeps a done beyond total at the bar's end.
            bar->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
        } else {
            bar->setMaximum(0);
        }
    });
    // Deletion is deferred with deleteLater because this runs inside a slot of the job's own
    // signal.
    const auto end = [this, bar, job] {
        bar->close();
        bar->deleteLater();
        job->deleteLater();
        running_ = false;
    };
    connect(job, &FleetSyncJob::finished, this, [this, end, pulled](const QStringList& summary, int conflicts, int registrations) {
        end();
        if (pulled && registrations > 0) pulled();
        // The first two summary lines are the report; any lines after them are listed as the
        // conflicts.
        QString text = QStringLiteral("Synchronised with the fleet server.\n\n") + summary.mid(0, 2).join(QLatin1Char('\n'));
        if (conflicts > 0) text += QStringLiteral("\n\n%1 conflict(s):\n").arg(conflicts) + summary.mid(2).join(QLatin1Char('\n'));
        prompterFor(context_, owner_)->inform(text);
    });
    connect(job, &FleetSyncJob::cancelled, this, [this, end] {
        end();
        prompterFor(context_, owner_)->inform(
            QStringLiteral("The sync was stopped. What the server had taken stays there; the next sync completes the work."));
    });
    connect(job, &FleetSyncJob::failed, this, [this, end, conninfo, source, pulled](const QString& reason, FleetSyncJob::Login login) {
        end();
        // The server wants a password libpq's files do not give, or the remembered one is wrong:
        // find or ask another, then go again.
        if ((source == Source::LibpqFiles && login == FleetSyncJob::Login::NeedsPassword) ||
            (source == Source::Keyring && login == FleetSyncJob::Login::WrongPassword)) {
            passwordNeeded(conninfo, source, pulled);
            return;
        }
        // Any other failure ends here without a retry, so a sync tries at most the libpq files,
        // then the keyring, then one asked password.
        prompterFor(context_, owner_)->error(QStringLiteral("Synchronising failed: %1").arg(reason));
    });
    job->start();
}

}  // namespace varnek::admin
