#pragma once

#include "mail/MailEvent.h"
#include "mail/MailServer.h"
#include "mail/OutgoingMail.h"
#include "mail/SmtpOptions.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QTimer;

namespace varnek::mail {

class MailTracerFactory;

// One SMTP connection and its sends. Every call blocks until the server has answered (or the
// wait has run out), so the session lives on a thread of its own and reports through its
// signals; see MailComponent.
class SmtpSession : public QObject {
    Q_OBJECT
public:
    // Setting `cancelled` ends any wait of this session at once, as a time-out.
    SmtpSession(SmtpOptions options, std::shared_ptr<const std::atomic_bool> cancelled);
    ~SmtpSession() override;

public slots:
    // Resolves the host, connects (on the options' port unless the server names one), greets,
    // secures the line and logs in as `server` asks. Ends in stateChanged(Connected) or
    // stateChanged(Disconnected).
    void open(const varnek::mail::MailServer& server);
    // Says goodbye and closes; nothing when not connected.
    void close();
    void send(const varnek::mail::OutgoingMail& mail);

signals:
    void event(varnek::mail::MailEvent event);
    // The text of an error the client raised, one line.
    void error(const QString& text);
    // A step that went well and has something to say ("Certificate verified: ..."), one line.
    void progress(const QString& text);
    void stateChanged(varnek::mail::MailState state);

private:
    struct Connection;

    bool isConnected() const;
    void checkIdle();
    void lose();
    std::unique_ptr<Connection> attempt(const MailServer& server, bool login, std::shared_ptr<MailTracerFactory> tracer);

    SmtpOptions options_;
    std::shared_ptr<const std::atomic_bool> cancelled_;
    std::unique_ptr<Connection> connection_;
    QTimer* idleTimer_ = nullptr;
};

}  // namespace varnek::mail
