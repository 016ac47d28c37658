#pragma once

#include "mail/MailEvent.h"
#include "mail/MailServer.h"
#include "mail/OutgoingMail.h"
#include "mail/SmtpOptions.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace varnek::mail {

class SmtpSession;

// The mail component as the window sees it: host and user identity, connect, disconnect, the
// connected flag, send, and its events. The SMTP conversation blocks, so it runs on a thread
// of this component; calls return at once and the events arrive later, in order, on the
// thread that created the component.
class MailComponent : public QObject {
    Q_OBJECT
public:
    explicit MailComponent(SmtpOptions options = {}, QObject* parent = nullptr);
    // Ends a wait for the server at once and stops the thread.
    ~MailComponent() override;

    void setHost(const QString& host) { host_ = host; }
    const QString& host() const { return host_; }
    // The name announced in the greeting to the server.
    void setUserId(const QString& userId) { userId_ = userId; }
    const QString& userId() const { return userId_; }
    // 0: the options' port.
    void setPort(unsigned short port) { port_ = port; }
    void setSecurity(MailSecurity security, const QString& caFile = {}) {
        security_ = security;
        caFile_ = caFile;
    }
    // The password of the user id; a login is made with it over STARTTLS or TLS when the server
    // offers one. Held only in memory.
    void setPassword(const QString& password) { password_ = password; }

    MailState state() const { return state_; }
    bool isConnected() const { return state_ == MailState::Connected; }

    // Connects to host() as set: state Connecting until the outcome is known.
    void connectToServer();
    void disconnectFromServer();
    void sendMail(const OutgoingMail& mail);

signals:
    void event(varnek::mail::MailEvent event);
    void error(const QString& text);
    void progress(const QString& text);
    void stateChanged(varnek::mail::MailState state);

private:
    void setState(MailState state);

    QString host_;
    QString userId_;
    unsigned short port_ = 0;
    MailSecurity security_ = MailSecurity::None;
    QString caFile_;
    QString password_;
    MailState state_ = MailState::Disconnected;
    std::shared_ptr<std::atomic_bool> cancelled_ = std::make_shared<std::atomic_bool>(false);
    QThread thread_;
    SmtpSession* session_ = nullptr;
};

}  // namespace varnek::mail
