/*
 * The constructor creates the SMTP session, moves it to this component's worker thread, and
 * forwards its signals through queued connections. The public calls queue lambdas onto the
 * session's thread, so they never block. The state is tracked here only through the session's
 * stateChanged and connectToServer.
 */
#include "mail/MailComponent.h"

#include "mail/SmtpSession.h"

namespace varnek::mail {

MailComponent::MailComponent(SmtpOptions options, QObject* parent) : QObject(parent) {
    // Queued connections and invokeMethod copy these types across threads, which needs them
    // registered.
    qRegisterMetaType<MailEvent>();
    qRegisterMetaType<MailState>();
    qRegisterMetaType<OutgoingMail>();

    session_ = new SmtpSession(options, cancelled_);
    session_->moveToThread(&thread_);
    // The session is deleted on its own thread once that thread's event loop has ended.
    connect(&thread_, &QThread::finished, session_, &QObject::deleteLater);
    connect(session_, &SmtpSession::event, this, &MailComponent::event, Qt::QueuedConnection);
    connect(session_, &SmtpSession::error, this, &MailComponent::error, Qt::QueuedConnection);
    connect(session_, &SmtpSession::progress, this, &MailComponent::progress, Qt::QueuedConnection);
    connect(session_, &SmtpSession::stateChanged, this, &MailComponent::setState, Qt::QueuedConnection);
    thread_.setObjectName(QStringLiteral("mail"));
    thread_.start();
}

MailComponent::~MailComponent() {
    // The flag is shared with the session and is set before quit. A blocking wait on the server
    // could otherwise keep wait() from returning.
    cancelled_->store(true);
    thread_.quit();
    thread_.wait();
}

void MailComponent::setState(MailState state) {
    // Setting the same state again emits nothing.
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state);
}

void MailComponent::connectToServer() {
    // Calls made while Connecting or Connected are ignored.
    if (state_ != MailState::Disconnected) return;
    setState(MailState::Connecting);
    // The settings are copied now, so setters called later do not change this connection.
    MailServer server{host_, userId_, port_, security_, caFile_, userId_, password_};
    QMetaObject::invokeMethod(session_, [s = session_, server] { s->open(server); }, Qt::QueuedConnection);
}

void MailComponent::disconnectFromServer() {
    QMetaObject::invokeMethod(session_, [s = session_] { s->close(); }, Qt::QueuedConnection);
}

void MailComponent::sendMail(const OutgoingMail& mail) {
    QMetaObject::invokeMethod(session_, [s = session_, mail] { s->send(mail); }, Qt::QueuedConnection);
}

}  // namespace varnek::mail
