#pragma once

#include "mail/MailComponent.h"
#include "mail/MailSettingsStore.h"
#include "mail/SmtpOptions.h"
#include "reports/MailedReport.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace varnek {
struct AppContext;
}

namespace varnek::mail {

// The mail window: mail settings on the left, the running log of the mail component on the
// right, and the message text below. Not modal; "Close" only hides it, and it goes when its
// owner goes.
class TMailSetupForm : public QDialog {
    Q_OBJECT
public:
    // The report's page is always attached; its two pictures when they can be read at sending time.
    TMailSetupForm(QWidget* owner, const AppContext& context, MailSettingsStore store, reports::MailedReport report,
                   SmtpOptions options = {});

    // The log lines, oldest first.
    QStringList logLines() const;
    MailComponent& component() { return mail_; }
    // What each send attaches: the report, then the two pictures.
    QStringList attachmentFiles() const { return report_.files(); }
    // Another "Mail Report" while the window is open: the report of the reading now chosen.
    void setReport(reports::MailedReport report);
    // The subject of the next message, as the "Subject" field shows it.
    QString subject() const;

    QLineEdit* txtHost = nullptr;
    QLineEdit* txtUserId = nullptr;
    QLineEdit* txtFromAddress = nullptr;
    QLineEdit* txtFromName = nullptr;
    QLineEdit* txtToAddress = nullptr;
    QLineEdit* txtSubject = nullptr;
    QLineEdit* txtPort = nullptr;  // empty: the SMTP default
    QComboBox* cmbSecurity = nullptr;
    QPushButton* btnPassword = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnLoad = nullptr;
    QListWidget* lstLog = nullptr;
    QLabel* lblReading = nullptr;  // which reading's report a send mails
    QPushButton* btnConnect = nullptr;
    QPushButton* btnSend = nullptr;
    QLineEdit* txtBody = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnLoadClick();
    void btnSaveClick();
    void btnConnectClick();
    void btnSendClick();
    void btnCloseClick();
    void btnPasswordClick();
    // Asks for the password; false when the user cancelled.
    bool askPassword();
    void connectNow(unsigned short port, MailSecurity security);
    void mailEvent(MailEvent event);
    void mailError(const QString& text);
    void mailStateChanged(MailState state);
    void appendLog(const QString& line);
    void showReading();

    void buildLayout();

    MailSettingsStore store_;
    reports::MailedReport report_;
    SmtpOptions options_;
    // From the loaded settings; no field shows them.
    QString caFile_;
    QString passwordFile_;
    // The password of this window's session, in memory only; see MailPassword.h.
    QString password_;
    QString passwordFor_;  // the keyring key it belongs to
    bool lookingUpPassword_ = false;
    MailComponent mail_;
    bool placed_ = false;
};

}  // namespace varnek::mail
