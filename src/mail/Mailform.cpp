/*
 * Builds the mail window and ties its buttons to the settings store, the password sources and the
 * MailComponent. The constructor creates the widgets before it connects them or shows the reading,
 * then calls mailStateChanged() once so Connect and Send start from the component's current state.
 * Connect gathers security, port and password, possibly waiting on the keyring, and always ends in
 * connectNow(). The component's progress, event and error signals all land in the log through
 * appendLog(), and its state changes switch Connect and Send on and off.
 */
#include "mail/Mailform.h"

#include "mail/MailPassword.h"
#include "widgets/Passwordform.h"

#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIntValidator>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace varnek::mail {

namespace {

constexpr int kHelpContext = 20;
const QString kNoSettings = QStringLiteral("No registry found");

// Every line edit gets its object name and the same minimum width of 200 pixels.
QLineEdit* field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(200);
    return e;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Off for every button, so pressing Enter in a field does not press one of the dialog's
    // buttons.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TMailSetupForm::TMailSetupForm(QWidget* owner, const AppContext& context, MailSettingsStore store,
                               reports::MailedReport report, SmtpOptions options)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      store_(std::move(store)),
      report_(std::move(report)),
      options_(options),
      mail_(options) {
    setObjectName(QStringLiteral("MailSetupForm"));
    setWindowTitle(QStringLiteral("VARNEK-II Mail Setup"));
    setModal(false);
    buildLayout();
    showReading();
    setHelpContext(this, kHelpContext);
    installF1Help(this, context);

    connect(btnLoad, &QPushButton::clicked, this, &TMailSetupForm::btnLoadClick);
    connect(btnSave, &QPushButton::clicked, this, &TMailSetupForm::btnSaveClick);
    connect(btnConnect, &QPushButton::clicked, this, &TMailSetupForm::btnConnectClick);
    connect(btnSend, &QPushButton::clicked, this, &TMailSetupForm::btnSendClick);
    connect(btnClose, &QPushButton::clicked, this, &TMailSetupForm::btnCloseClick);
    connect(btnPassword, &QPushButton::clicked, this, &TMailSetupForm::btnPasswordClick);
    connect(&mail_, &MailComponent::progress, this, &TMailSetupForm::appendLog);
    connect(&mail_, &MailComponent::event, this, &TMailSetupForm::mailEvent);
    connect(&mail_, &MailComponent::error, this, &TMailSetupForm::mailError);
    connect(&mail_, &MailComponent::stateChanged, this, &TMailSetupForm::mailStateChanged);
    // The buttons are set from the component's state now rather than waiting for its first
    // stateChanged.
    mailStateChanged(mail_.state());
}

void TMailSetupForm::buildLayout() {
    auto* heading = new QLabel(QStringLiteral("Mail Configuration"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    txtHost = field(this, "txtHost");
    txtUserId = field(this, "txtUserId");
    txtFromAddress = field(this, "txtFromAddress");
    txtFromName = field(this, "txtFromName");
    txtToAddress = field(this, "txtToAddress");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Host"), txtHost);
    form->addRow(QStringLiteral("user id"), txtUserId);
    form->addRow(QStringLiteral("from address"), txtFromAddress);
    form->addRow(QStringLiteral("from name"), txtFromName);
    form->addRow(QStringLiteral("to address"), txtToAddress);

    // What today's mail servers ask for; the five fields above stay where users know them.
    txtSubject = field(this, "txtSubject");
    txtPort = field(this, "txtPort");
    // Only 1 to 65535 can be typed, though the field may still be left empty.
    txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
    // An empty field shows options_.port as grey placeholder text.
    txtPort->setPlaceholderText(QString::number(options_.port));
    cmbSecurity = new QComboBox(this);
    cmbSecurity->setObjectName(QStringLiteral("cmbSecurity"));
    // Items in this order, each spelled as securityText() gives it, so btnLoadClick can find them
    // by that text and the index stays -1 only when nothing is chosen.
    for (MailSecurity m : {MailSecurity::None, MailSecurity::StartTls, MailSecurity::Tls}) cmbSecurity->addItem(securityText(m));
    btnPassword = button(this, QStringLiteral("Password\u2026"), "btnPassword");
    form->addRow(QStringLiteral("Subject"), txtSubject);
    form->addRow(QStringLiteral("Port"), txtPort);
    form->addRow(QStringLiteral("Security"), cmbSecurity);
    form->addRow(QString(), btnPassword);

    btnSave = button(this, QStringLiteral("Save Configuration"), "btnSave");
    btnLoad = button(this, QStringLiteral("Load Configuration"), "btnLoad");
    auto* settingsButtons = new QHBoxLayout;
    settingsButtons->addWidget(btnSave);
    settingsButtons->addWidget(btnLoad);

    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addLayout(form);
    left->addLayout(settingsButtons);
    left->addStretch();

    lstLog = new QListWidget(this);
    lstLog->setObjectName(QStringLiteral("lstLog"));
    lstLog->setSelectionMode(QAbstractItemView::NoSelection);
    lstLog->setMinimumSize(220, 160);
    // Error texts are long: the list scrolls sideways rather than cutting them off.
    lstLog->setTextElideMode(Qt::ElideNone);
    lstLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstLog->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    btnConnect = button(this, QStringLiteral("Connect"), "btnConnect");
    btnSend = button(this, QStringLiteral("Send"), "btnSend");
    auto* mailButtons = new QHBoxLayout;
    mailButtons->addWidget(btnConnect);
    mailButtons->addWidget(btnSend);
    auto* right = new QVBoxLayout;
    right->addWidget(lstLog);
    right->addLayout(mailButtons);

    auto* panels = new QHBoxLayout;
    panels->addLayout(left);
    panels->addSpacing(12);
    panels->addLayout(right);

    auto* bodyLabel = new QLabel(QStringLiteral("Message Body"), this);
    txtBody = field(this, "txtBody");
    bodyLabel->setBuddy(txtBody);
    btnClose = button(this, QStringLiteral("Close"), "btnClose");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(txtBody, 1);
    bottom->addWidget(btnClose);

    lblReading = new QLabel(this);
    lblReading->setObjectName(QStringLiteral("lblReading"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblReading);
    layout->addLayout(panels);
    layout->addWidget(bodyLabel);
    layout->addLayout(bottom);
    // The window takes its layout's size and cannot be resized; it changes size as content such as
    // the reading label changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMailSetupForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show centres the window on its screen's free area; after Close hides it, a
    // later show keeps the place the user left it.
    if (placed_) return;
    placed_ = true;
    if (const QScreen* s = screen()) {
        // frameGeometry() includes the title bar and border, so the whole window is centred, not
        // only its contents.
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

QStringList TMailSetupForm::logLines() const {
    QStringList lines;
    for (int i = 0; i < lstLog->count(); ++i) lines << lstLog->item(i)->text();
    return lines;
}

void TMailSetupForm::setReport(reports::MailedReport report) {
    report_ = std::move(report);
    // The typed fields, the log and the connection stay; only the reading label changes.
    showReading();
}

void TMailSetupForm::showReading() {
    // The report names its reading, so the window can say whose report it sends even after
    // another row was chosen in the analysis window.
    if (!report_.hasReading()) {
        lblReading->setText(QStringLiteral("Sends the report %1").arg(QFileInfo(report_.reportFile).fileName()));
        return;
    }
    const QLocale locale;
    // The date is shown in the locale's short form and the time in its long form.
    lblReading->setText(QStringLiteral("Sends the report of arrester %1, measured %2 %3")
                            .arg(report_.arrester)
                            .arg(locale.toString(report_.measuredAt.date(), QLocale::ShortFormat),
                                 locale.toString(report_.measuredAt.time(), QLocale::LongFormat)));
}

void TMailSetupForm::btnLoadClick() {
    const std::optional<MailSettings> s = store_.load();
    if (!s) {
        // Only the five classic fields show the marker; Subject, Port, Security and the two paths
        // keep what they held. btnSaveClick recognises this marker text.
        for (QLineEdit* e : {txtFromAddress, txtFromName, txtToAddress, txtHost, txtUserId}) e->setText(kNoSettings);
        return;
    }
    txtFromAddress->setText(s->fromAddress);
    txtFromName->setText(s->fromName);
    txtToAddress->setText(s->toAddress);
    txtHost->setText(s->mailServer);
    txtUserId->setText(s->uid);
    txtSubject->setText(s->subject);
    txtPort->setText(s->port);
    // A value that names no protection shows none chosen, and Connect refuses it.
    const auto security = securityFromText(s->security);
    // An index of -1 leaves the box showing nothing chosen.
    cmbSecurity->setCurrentIndex(security ? cmbSecurity->findText(securityText(*security)) : -1);
    if (!security) appendLog(QStringLiteral("Security \"%1\" is none of None, STARTTLS, TLS").arg(s->security));
    // Kept only in memory for the connect and password lookup; saveAll() never writes them back.
    caFile_ = s->caFile;
    passwordFile_ = s->passwordFile;
}

void TMailSetupForm::btnSaveClick() {
    MailSettings s;
    s.fromAddress = txtFromAddress->text();
    s.fromName = txtFromName->text();
    s.toAddress = txtToAddress->text();
    s.mailServer = txtHost->text();
    s.uid = txtUserId->text();
    // Fields that still say a load found nothing are not settings anyone chose.
    if (s.fromAddress == kNoSettings && s.fromName == kNoSettings && s.toAddress == kNoSettings &&
        s.mailServer == kNoSettings && s.uid == kNoSettings)
        return;
    s.subject = txtSubject->text();
    s.port = txtPort->text();
    // Nothing chosen saves as empty text, which MailSettings takes as None.
    s.security = cmbSecurity->currentIndex() < 0 ? QString() : cmbSecurity->currentText();
    // saveAll() also creates the store when it is missing; only a failure is logged.
    if (!store_.saveAll(s)) appendLog(QStringLiteral("The mail settings could not be saved"));
}

void TMailSetupForm::btnConnectClick() {
    // While connected the button reads Disconnect, so this click ends the connection.
    if (mail_.isConnected()) {
        mail_.disconnectFromServer();
        return;
    }
    // With nothing chosen, a text that names no security is parsed, so the check below refuses it
    // just as it refuses an unknown saved value.
    const auto security = securityFromText(cmbSecurity->currentIndex() < 0 ? QStringLiteral("?") : cmbSecurity->currentText());
    if (!security) return appendLog(QStringLiteral("Choose the Security: None, STARTTLS or TLS"));
    const auto port = portFromText(txtPort->text(), options_.port);
    // portFromText gets options_.port as its fallback; a text it cannot read stops the connect
    // with a log line.
    if (!port) return appendLog(QStringLiteral("Port \"%1\" is not a port number").arg(txtPort->text()));

    // A login happens only inside TLS; over plain SMTP the password is not even looked up.
    const QString key = keyringKey(txtUserId->text(), txtHost->text());
    // No password is fetched for plain SMTP, for an empty user id, or when this session already
    // holds a non-empty one for the same key.
    if (*security == MailSecurity::None || txtUserId->text().isEmpty() || (passwordFor_ == key && !password_.isEmpty()))
        return connectNow(*port, *security);
    if (!passwordFile_.isEmpty()) {
        // A PasswordFile from the loaded settings is used before the keyring; when it cannot be
        // read, its problem is logged and nothing connects.
        const PasswordRead read = readPasswordFile(passwordFile_);
        if (!read.password) return appendLog(read.problem);
        password_ = *read.password;
        passwordFor_ = key;
        return connectNow(*port, *security);
    }
    // The keyring answers later; Connect waits for it.
    lookingUpPassword_ = true;
    // Stays disabled until the keyring answers, so a second click cannot start a second lookup;
    // mailStateChanged() keeps it off while lookingUpPassword_ is set.
    btnConnect->setEnabled(false);
    keyring::read(this, kKeyringService, key, [this, key, port = *port, security = *security](PasswordRead read) {
        lookingUpPassword_ = false;
        // Recomputes both buttons now that the lookup flag is clear.
        mailStateChanged(mail_.state());
        if (read.password) {
            password_ = *read.password;
            passwordFor_ = key;
        } else if (!askPassword()) {
            return;
        }
        // connectNow() reads host and user id again at this moment; if they changed during the
        // lookup, the key no longer matches and the password is not passed on.
        connectNow(port, security);
    });
}

void TMailSetupForm::connectNow(unsigned short port, MailSecurity security) {
    mail_.setHost(txtHost->text());
    mail_.setUserId(txtUserId->text());
    mail_.setPort(port);
    mail_.setSecurity(security, caFile_);
    // Only a password held for the current user id and host is handed over; otherwise the
    // component gets empty text.
    mail_.setPassword(passwordFor_ == keyringKey(txtUserId->text(), txtHost->text()) ? password_ : QString());
    mail_.connectToServer();
}

bool TMailSetupForm::askPassword() {
    const QString key = keyringKey(txtUserId->text(), txtHost->text());
    TPasswordForm form(this, txtUserId->text(), txtHost->text(), false);
    if (form.exec() != QDialog::Accepted) return false;
    password_ = form.password();
    passwordFor_ = key;
    // Remember with a non-empty password stores it in the keyring; anything else removes any
    // stored one for this key. Either way the password stays in memory for this session, and true
    // is returned even when it is empty.
    if (form.remember() && !password_.isEmpty()) {
        keyring::store(this, kKeyringService, key, password_, [this](const QString& problem) {
            // A failed store is only logged; the connect goes on with the password held in memory.
            if (!problem.isEmpty())
                appendLog(problem + QStringLiteral(": the password is kept only while this window is open; a "
                                                   "PasswordFile in the mail settings can hold it instead"));
        });
    } else {
        keyring::forget(this, kKeyringService, key, [](const QString&) {});
    }
    return true;
}

void TMailSetupForm::btnPasswordClick() { askPassword(); }

void TMailSetupForm::btnSendClick() {
    OutgoingMail m;
    m.fromAddress = txtFromAddress->text();
    m.fromName = txtFromName->text();
    m.toAddress = txtToAddress->text();
    m.subject = txtSubject->text();
    m.body = txtBody->text();
    m.reportFile = report_.reportFile;
    // Both pictures are always listed; composeMail() leaves out any picture it cannot read.
    m.pictureFiles = {report_.currentPicture, report_.probePicture};
    mail_.sendMail(m);
}

// Hidden, not closed: the fields, log and connection stay, and openMailWindow() shows this same
// window again.
void TMailSetupForm::btnCloseClick() { hide(); }

QString TMailSetupForm::subject() const { return txtSubject->text(); }

void TMailSetupForm::mailEvent(MailEvent event) { appendLog(mailEventLine(event)); }

void TMailSetupForm::mailError(const QString& text) { appendLog(text); }

void TMailSetupForm::mailStateChanged(MailState state) {
    btnConnect->setText(state == MailState::Connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    // Connect is off while connecting and while a keyring lookup is pending; Send is on only while
    // connected.
    btnConnect->setEnabled(state != MailState::Connecting && !lookingUpPassword_);
    btnSend->setEnabled(state == MailState::Connected);
}

void TMailSetupForm::appendLog(const QString& line) {
    lstLog->addItem(line);
    lstLog->scrollToBottom();
}

}  // namespace varnek::mail
