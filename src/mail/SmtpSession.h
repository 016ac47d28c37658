#pragma once

#include "mail/MailEvent.h"
#include "mail/OutgoingMail.h"
#include "mail/SmtpOptions.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QTimer;

namespace varnek::mail {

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
    // Resolves `host`, connects on the options' port and greets with `heloName`. Ends in
    // stateChanged(Connected) or stateChanged(Disconnected).
    void open(const QString& host, const QString& heloName);
    // Says goodbye and closes; nothing when not connected.
    void close();
    void send(const varnek::mail::OutgoingMail& mail);

signals:
    void event(varnek::mail::MailEvent event);
    // The text of an error the client raised, one line.
    void error(const QString& text);
    void stateChanged(varnek::mail::MailState state);

private:
    struct Connection;

    bool isConnected() const;
    void checkIdle();
    void lose();

    SmtpOptions options_;
    std::shared_ptr<const std::atomic_bool> cancelled_;
    std::unique_ptr<Connection> connection_;
    QTimer* idleTimer_ = nullptr;
};

}  // namespace varnek::mail
