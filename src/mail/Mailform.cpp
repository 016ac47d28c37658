#include "mail/Mailform.h"

#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"
#include "reports/PictureName.h"

#include <QFileInfo>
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

QLineEdit* field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(200);
    return e;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TMailSetupForm::TMailSetupForm(QWidget* owner, const AppContext& context, MailSettingsStore store, QString reportFile,
                               QString picture1, QString picture2, SmtpOptions options)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      store_(std::move(store)),
      reportFile_(std::move(reportFile)),
      picture1_(std::move(picture1)),
      picture2_(std::move(picture2)),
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
    connect(&mail_, &MailComponent::event, this, &TMailSetupForm::mailEvent);
    connect(&mail_, &MailComponent::error, this, &TMailSetupForm::mailError);
    connect(&mail_, &MailComponent::stateChanged, this, &TMailSetupForm::mailStateChanged);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMailSetupForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (placed_) return;
    placed_ = true;
    if (const QScreen* s = screen()) {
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

void TMailSetupForm::setReport(QString reportFile, QString picture1, QString picture2) {
    reportFile_ = std::move(reportFile);
    picture1_ = std::move(picture1);
    picture2_ = std::move(picture2);
    showReading();
}

void TMailSetupForm::showReading() {
    // The pictures are named after the reading, so the window can say whose report it sends even
    // after another row was chosen in the analysis window.
    const auto reading = reports::readingOfPictureName(picture1_);
    if (!reading) {
        lblReading->setText(QStringLiteral("Sends the report %1").arg(QFileInfo(reportFile_).fileName()));
        return;
    }
    const QLocale locale;
    lblReading->setText(QStringLiteral("Sends the report of arrester %1, measured %2 %3")
                            .arg(reading->arrester)
                            .arg(locale.toString(reading->myDate.date(), QLocale::ShortFormat),
                                 locale.toString(reading->myDate.time(), QLocale::LongFormat)));
}

void TMailSetupForm::btnLoadClick() {
    const std::optional<MailSettings> s = store_.load();
    if (!s) {
        for (QLineEdit* e : {txtFromAddress, txtFromName, txtToAddress, txtHost, txtUserId}) e->setText(kNoSettings);
        return;
    }
    txtFromAddress->setText(s->fromAddress);
    txtFromName->setText(s->fromName);
    txtToAddress->setText(s->toAddress);
    txtHost->setText(s->mailServer);
    txtUserId->setText(s->uid);
    subject_ = s->subject;
}

void TMailSetupForm::btnSaveClick() {
    MailSettings s;
    s.fromAddress = txtFromAddress->text();
    s.fromName = txtFromName->text();
    s.toAddress = txtToAddress->text();
    s.mailServer = txtHost->text();
    s.uid = txtUserId->text();
    store_.save(s);  // a store that is not there stays so, without a word
}

void TMailSetupForm::btnConnectClick() {
    if (mail_.isConnected()) {
        mail_.disconnectFromServer();
        return;
    }
    mail_.setHost(txtHost->text());
    mail_.setUserId(txtUserId->text());
    mail_.connectToServer();
}

void TMailSetupForm::btnSendClick() {
    OutgoingMail m;
    m.fromAddress = txtFromAddress->text();
    m.fromName = txtFromName->text();
    m.toAddress = txtToAddress->text();
    m.subject = subject_;
    m.body = txtBody->text();
    m.reportFile = reportFile_;
    m.pictureFiles = {picture1_, picture2_};
    mail_.sendMail(m);
}

void TMailSetupForm::btnCloseClick() { hide(); }

void TMailSetupForm::mailEvent(MailEvent event) { appendLog(mailEventLine(event)); }

void TMailSetupForm::mailError(const QString& text) { appendLog(text); }

void TMailSetupForm::mailStateChanged(MailState state) {
    btnConnect->setText(state == MailState::Connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    btnConnect->setEnabled(state != MailState::Connecting);
    btnSend->setEnabled(state == MailState::Connected);
}

void TMailSetupForm::appendLog(const QString& line) {
    lstLog->addItem(line);
    lstLog->scrollToBottom();
}

}  // namespace varnek::mail
