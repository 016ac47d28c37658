/*
 * Edits the fleet server connection kept in the program settings. The fields are filled from the
 * stored connection string, fields() turns them back into one, and OK saves it. Test connection
 * runs FleetServerCheck on a short-lived thread and posts the result back to the dialog. There, a
 * server that wants a password gets one asked from the user and one retry. checking_ blocks a
 * second check and lets the destructor wait for a running one.
 */
#include "admin/Fleetserverform.h"

#include "base/ProgramSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace varnek::admin {

namespace {
// libpq's TLS modes, safest last; "verify-full" is what a utility's own CA makes possible.
const QStringList kTlsModes = {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                               QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
}  // namespace

TFormFleetServer::TFormFleetServer(QWidget* owner, ProgramSettings& settings, PasswordAsker askPassword)
    : QDialog(owner), settings_(settings), askPassword_(std::move(askPassword)) {
    setObjectName(QStringLiteral("FormFleetServer"));
    setWindowTitle(QStringLiteral("Fleet server"));
    const auto line = [this](const char* name, const QString& tip) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setToolTip(tip);
        return e;
    };
    txtService = line("txtService", QStringLiteral("A service of libpq's service file (~/.pg_service.conf); it stands for "
                                                   "the fields below"));
    txtHost = line("txtHost", QStringLiteral("The fleet server's host name"));
    txtPort = line("txtPort", QStringLiteral("Its port (5432 when empty)"));
    // Digits only, at most five.
    txtPort->setInputMask(QStringLiteral("00000"));
    txtDatabase = line("txtDatabase", QStringLiteral("The fleet database"));
    txtUser = line("txtUser", QStringLiteral("This PC's login role"));
    ComboTls = new QComboBox(this);
    ComboTls->setObjectName(QStringLiteral("ComboTls"));
    ComboTls->addItems(kTlsModes);
    ComboTls->setToolTip(QStringLiteral("TLS as libpq names it: verify-full checks the server's certificate and name"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Service"), txtService);
    form->addRow(QStringLiteral("Host"), txtHost);
    form->addRow(QStringLiteral("Port"), txtPort);
    form->addRow(QStringLiteral("Database"), txtDatabase);
    form->addRow(QStringLiteral("User"), txtUser);
    form->addRow(QStringLiteral("TLS mode"), ComboTls);

    btnTest = new QPushButton(QStringLiteral("Test connection"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    lblResult->setMinimumWidth(380);
    lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(btnTest, 0, Qt::AlignLeft);
    layout->addWidget(lblResult);
    layout->addWidget(buttons);

    const QString stored = settings_.value(ProgramSettings::kFleetServerConnection).toString();
    const auto current = db::FleetServerFields::parse(stored).value_or(db::FleetServerFields{});
    txtService->setText(current.service);
    txtHost->setText(current.host);
    txtPort->setText(current.port);
    txtDatabase->setText(current.dbname);
    txtUser->setText(current.user);
    // An empty stored mode selects "prefer"; a mode not in the list makes indexOf give -1, which
    // max turns into index 0, "disable".
    ComboTls->setCurrentIndex(std::max(0, int(kTlsModes.indexOf(current.sslmode.isEmpty() ? QStringLiteral("prefer") : current.sslmode))));

    connect(btnTest, &QPushButton::clicked, this, &TFormFleetServer::btnTestClick);
    // Saved before accept, so the settings hold the new connection when exec returns.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        save();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

db::FleetServerFields TFormFleetServer::fields() const {
    db::FleetServerFields f;
    f.service = txtService->text();
    f.host = txtHost->text();
    f.port = txtPort->text();
    f.dbname = txtDatabase->text();
    f.user = txtUser->text();
    // With a service, the service file says how to secure the connection.
    if (f.service.trimmed().isEmpty()) f.sslmode = ComboTls->currentText();
    return f;
}

void TFormFleetServer::btnTestClick() {
    const QString conninfo = fields().conninfo();
    // An empty conninfo starts no check.
    if (conninfo.isEmpty()) {
        lblResult->setText(QStringLiteral("Give a service, or the host and database of the fleet server."));
        return;
    }
    runCheck(conninfo, std::nullopt);
}

// The check waits for the server (up to its connect timeout) on a thread of its own, so the
// window stays alive meanwhile.
void TFormFleetServer::runCheck(const QString& conninfo, const std::optional<QString>& password) {
    if (checking_) return;
    lblResult->setText(QStringLiteral("Connecting..."));
    btnTest->setEnabled(false);
    // The thread gets the conninfo and password by value and touches the dialog only through the
    // queued call, so showCheck runs on the dialog's thread.
    checking_ = QThread::create([this, conninfo, password] {
        const db::FleetServerCheck check = db::FleetServerCheck::run(conninfo, password);
        QMetaObject::invokeMethod(this, [this, conninfo, check, asked = password.has_value()] { showCheck(conninfo, check, asked); },
                                  Qt::QueuedConnection);
    });
    // The thread deletes itself after it finishes. showCheck was queued before that, so it clears
    // checking_ before the deletion.
    connect(checking_, &QThread::finished, checking_, &QObject::deleteLater);
    checking_->start();
}

void TFormFleetServer::showCheck(const QString& conninfo, const db::FleetServerCheck& check, bool askedPassword) {
    checking_ = nullptr;
    btnTest->setEnabled(true);
    // A password is asked only when the check ran without one, so a refused asked password is
    // shown instead of asked again. The asked password serves this check alone and is not saved.
    if (check.outcome == db::FleetServerCheck::Outcome::NeedsPassword && !askedPassword && askPassword_) {
        const db::FleetServerFields f = fields();
        if (const auto asked = askPassword_(this, f.user, f.server())) {
            runCheck(conninfo, asked->password);
            return;
        }
    }
    lblResult->setText(check.text);
}

TFormFleetServer::~TFormFleetServer() {
    // Waits for a check that is still running before the dialog goes.
    if (checking_) checking_->wait();
}

// The stored conninfo is rebuilt from the fields, so with a service it carries no TLS mode.
void TFormFleetServer::save() { settings_.setValue(ProgramSettings::kFleetServerConnection, fields().conninfo()); }

}  // namespace varnek::admin
