// The SMTP conversation of the mail window (RFC 5321): one connection, any number of messages.
//
//   connect    C: <TCP connect to Host, Port (25)>   Security TLS: TLS handshake first (RFC 8314)
//              S: 220 <greeting>                 no greeting within the time-out: failed
//              C: EHLO <user id>                 HELO <user id> when EHLO is refused
//              S: 250 <server name and extensions>
//   STARTTLS   C: STARTTLS                       Security STARTTLS (RFC 3207); refused: no connection
//              S: 220, TLS handshake, EHLO again
//   login      C: AUTH <mechanism> ...           only inside TLS, with a password, when the server
//              S: 235                            lists AUTH (RFC 4954); PLAIN, LOGIN or what SASL offers
//   each send  C: RSET                           from the second message on the connection
//              C: MAIL FROM:<from address>
//              C: RCPT TO:<address>              one per address in "to address"
//              C: DATA
//              S: 354
//              C: <message, lines starting "." doubled> CR LF "." CR LF
//              S: 250                            anything else: the send failed
//   disconnect C: QUIT                           the answer is not awaited
//
// Pipelining is used when the server offers it. The server's certificate is always checked
// (CertificateCheck); a password never goes over a line without TLS. The message itself is laid
// out by composeMail.
#include "mail/SmtpSession.h"

#include "mail/CertificateCheck.h"
#include "mail/FieldCheck.h"
#include "mail/HeloNameHandler.h"
#include "mail/MailTimeout.h"
#include "mail/MailTracer.h"
#include "mail/MessageComposer.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <optional>

#include <vmime/net/smtp/SMTPExceptions.hpp>
#include <vmime/net/smtp/SMTPTransport.hpp>
#include <vmime/net/tls/TLSProperties.hpp>
#include <vmime/security/cert/certificateException.hpp>
#include <vmime/security/sasl/defaultSASLAuthenticator.hpp>
#include <vmime/vmime.hpp>

#ifdef Q_OS_WIN
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace varnek::mail {

namespace {

// An error as one log line: the client's text, the server's answer, and what caused it.
QString describe(const std::exception& e) {
    QStringList parts{QString::fromStdString(e.what())};
    if (const auto* v = dynamic_cast<const vmime::exception*>(&e)) {
        if (const auto* c = dynamic_cast<const vmime::exceptions::command_error*>(v))
            parts << QString::fromStdString(c->response());
        if (const auto* g = dynamic_cast<const vmime::exceptions::connection_greeting_error*>(v))
            parts << QString::fromStdString(g->response());
        for (const vmime::exception* o = v->other(); o; o = o->other()) parts << QString::fromStdString(o->what());
    }
    QStringList kept;
    for (QString p : parts) {
        p = p.simplified();
        while (p.endsWith(QLatin1Char('.'))) p.chop(1);
        if (!p.isEmpty()) kept << p;
    }
    return kept.join(QStringLiteral(": "));
}

// Resolves the host name before the client does, so that a name no one knows can be told from
// a server that does not answer. Gives the reason when it fails.
std::optional<QString> resolve(const QString& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = name.isEmpty() ? EAI_NONAME : ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (found) ::freeaddrinfo(found);
    if (rc == 0) return std::nullopt;
    return QStringLiteral("Cannot resolve host \"%1\": %2").arg(host, QString::fromLocal8Bit(::gai_strerror(rc)));
}

#ifndef Q_OS_WIN
// The mail client says "Connection timed out" for every connection that failed: moving on to the
// next address of the host it overwrites the reason the last one gave. A connection that is
// refused or cannot be routed fails at once, so one plain attempt per address tells the real
// reason. Nothing when an attempt connects, or times out as well.
std::optional<QString> connectFailure(const QString& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(name.constData(), service.constData(), &hints, &found) != 0 || !found) return std::nullopt;
    int lastError = 0;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int error = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) < 0) {
            error = errno;
            if (error == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, timeoutMs) <= 0) {
                    error = ETIMEDOUT;
                } else {
                    socklen_t length = sizeof(error);
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = errno;
                }
            }
        }
        ::close(fd);
        if (error == 0 || error == ETIMEDOUT) {
            lastError = 0;
            break;
        }
        lastError = error;
    }
    ::freeaddrinfo(found);
    if (lastError == 0) return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(lastError));
}
#endif

// The text of a failed connection, with the real reason where the client hid it.
QString connectionFailureText(const QString& described, const QString& host, const SmtpOptions& options) {
#ifndef Q_OS_WIN
    const QString timedOut = QStringLiteral("Connection timed out");
    if (described.endsWith(timedOut)) {
        const int timeoutMs = static_cast<int>(std::min<qint64>(options.timeout.count(), 5000));
        if (const auto reason = connectFailure(host, options.port, timeoutMs))
            return described.left(described.size() - timedOut.size()) + *reason;
    }
#else
    Q_UNUSED(host);
    Q_UNUSED(options);
#endif
    return described;
}

bool isAuthenticationRefusal(int status) { return status == 530 || status == 535; }

// Hands the library the login name and the password held in memory, so that neither goes into
// the session's properties, which anything may list.
class LoginAuthenticator : public vmime::security::sasl::defaultSASLAuthenticator {
public:
    LoginAuthenticator(std::string name, std::string password) : name_(std::move(name)), password_(std::move(password)) {}
    const vmime::string getUsername() const override { return name_; }
    const vmime::string getPassword() const override { return password_; }

private:
    std::string name_;
    std::string password_;
};

const QString kNoClearPassword =
    QStringLiteral("The server asks for a login, and a password is never sent unencrypted: choose STARTTLS or TLS");

}  // namespace

struct SmtpSession::Connection {
    std::shared_ptr<vmime::net::session> session;
    std::shared_ptr<vmime::net::transport> transport;
    std::shared_ptr<MailTracerFactory> tracer;
    MailSecurity security = MailSecurity::None;

    ~Connection() {
        try {
            if (transport && transport->isConnected()) transport->disconnect();
        } catch (const std::exception&) {
            // The connection is gone either way.
        }
    }
};

SmtpSession::SmtpSession(SmtpOptions options, std::shared_ptr<const std::atomic_bool> cancelled)
    : options_(options), cancelled_(std::move(cancelled)) {
    HeloNameHandler::install();
    idleTimer_ = new QTimer(this);
    idleTimer_->setInterval(options_.idleCheck);
    connect(idleTimer_, &QTimer::timeout, this, &SmtpSession::checkIdle);
}

SmtpSession::~SmtpSession() = default;

bool SmtpSession::isConnected() const {
    try {
        return connection_ && connection_->transport->isConnected();
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<SmtpSession::Connection> SmtpSession::attempt(const MailServer& server, bool login,
                                                              std::shared_ptr<MailTracerFactory> tracer) {
    auto c = std::make_unique<Connection>();
    c->security = server.security;
    c->session = vmime::net::session::create();
    const bool tls = server.security != MailSecurity::None;
    c->transport = c->session->getTransport(server.security == MailSecurity::Tls ? "smtps" : "smtp");
    c->transport->setProperty("server.address", server.host.toStdString());
    c->transport->setProperty("server.port", static_cast<vmime::port_t>(server.port ? server.port : options_.port));
    c->transport->setProperty("connection.tls", server.security == MailSecurity::StartTls);
    // Asked for STARTTLS, the server must give it; nothing goes over the line in the clear.
    c->transport->setProperty("connection.tls.required", server.security == MailSecurity::StartTls);
    c->transport->setProperty("options.need-authentication", login);
    if (tls) {
        auto properties = vmime::make_shared<vmime::net::tls::TLSProperties>();
        properties->setCipherSuite(vmime::net::tls::TLSProperties::CIPHERSUITE_DEFAULT);
        c->session->setTLSProperties(properties);
        c->transport->setCertificateVerifier(
            std::make_shared<CertificateCheck>(server.caFile, [this](const QString& line) { emit progress(line); }));
    }
    if (login) {
        c->transport->setProperty("options.sasl", true);
        c->transport->setProperty("options.sasl.fallback", false);
        c->transport->setAuthenticator(
            std::make_shared<LoginAuthenticator>(server.loginName.toStdString(), server.password.toStdString()));
    }
    c->transport->setTimeoutHandlerFactory(std::make_shared<MailTimeoutFactory>(options_.timeout, cancelled_));
    c->tracer = std::move(tracer);
    c->transport->setTracerFactory(c->tracer);
    if (server.security == MailSecurity::Tls) emit progress(QStringLiteral("Starting TLS"));
    c->transport->connect();
    return c;
}

void SmtpSession::open(const MailServer& server) {
    if (isConnected()) return;
    connection_.reset();

    const auto finish = [this](const QString& why) {
        connection_.reset();
        emit error(why);
        emit stateChanged(MailState::Disconnected);
    };

    const QString& host = server.host;
    if (const auto refusal = refuseLineBreaks({{QStringLiteral("Host"), host}, {QStringLiteral("user id"), server.heloName}}))
        return finish(*refusal);

    if (const auto why = resolve(host)) {
        emit event(MailEvent::InvalidHost);
        return finish(*why);
    }
    emit event(MailEvent::HostResolved);

    HeloNameHandler::announceOnThisThread(server.heloName.toStdString());
    const bool login =
        server.security != MailSecurity::None && !server.loginName.isEmpty() && !server.password.isEmpty();
    SmtpOptions options = options_;
    if (server.port) options.port = server.port;
    auto tracer = std::make_shared<MailTracerFactory>([this](MailEvent e) { emit event(e); },
                                                      [this](const QString& line) { emit progress(line); });
    std::unique_ptr<Connection> c;
    bool loggedIn = login;
    try {
        try {
            c = attempt(server, login, tracer);
        } catch (const vmime::exceptions::authentication_error& e) {
            if (tracer->notes()->authOffered) {
                emit event(MailEvent::AuthenticationFailed);
                const QString reply = tracer->notes()->lastReply;
                return finish(QStringLiteral("Login as %1 refused: %2")
                                  .arg(server.loginName, reply.startsWith(QLatin1Char('5')) ? reply : describe(e)));
            }
            // The library logs in whenever it is asked to and gives up when the server lists no
            // login; such a server takes mail without one, so the line is opened again without.
            emit progress(QStringLiteral("The server asks for no login"));
            loggedIn = false;
            c = attempt(server, false, tracer);
        }
    } catch (const vmime::exceptions::connection_greeting_error& e) {
        // The server answered but would not have us: not a failed connection.
        return finish(describe(e));
    } catch (const vmime::security::cert::certificateException& e) {
        return finish(describe(e));
    } catch (const vmime::net::smtp::SMTPCommandError& e) {
        if (QString::fromStdString(e.command()).startsWith(QLatin1String("STARTTLS"), Qt::CaseInsensitive))
            return finish(QStringLiteral("The server does not offer STARTTLS: %1").arg(describe(e)));
        return finish(describe(e));
    } catch (const vmime::exceptions::command_error& e) {
        return finish(describe(e));
    } catch (const CaFileError& e) {
        return finish(QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        emit event(MailEvent::ConnectionFailed);
        return finish(connectionFailureText(describe(e), host, options));
    }
    if (loggedIn) emit progress(QStringLiteral("Authenticated as %1").arg(server.loginName));
    connection_ = std::move(c);
    idleTimer_->start();
    emit event(MailEvent::Connected);
    emit stateChanged(MailState::Connected);
}

void SmtpSession::close() {
    if (!connection_) return;
    idleTimer_->stop();
    try {
        if (connection_->transport->isConnected()) connection_->transport->disconnect();
    } catch (const std::exception& e) {
        emit error(describe(e));
    }
    connection_.reset();
    emit event(MailEvent::Disconnected);
    emit stateChanged(MailState::Disconnected);
}

void SmtpSession::lose() {
    idleTimer_->stop();
    connection_.reset();
    emit event(MailEvent::Disconnected);
    emit stateChanged(MailState::Disconnected);
}

void SmtpSession::checkIdle() {
    if (!connection_) return;
    try {
        auto smtp = std::dynamic_pointer_cast<vmime::net::smtp::SMTPTransport>(connection_->transport);
        if (!smtp || !smtp->isConnected()) return lose();
        const auto link = smtp->getConnection();
        if (const auto timeout = link->getTimeoutHandler()) timeout->resetTimeOut();
        // Between commands a server speaks only to say that it is closing (421).
        if (link->getSocket()->waitForRead(0)) return lose();
    } catch (const std::exception&) {
        lose();
    }
}

void SmtpSession::send(const OutgoingMail& mail) {
    if (!isConnected()) {
        emit event(MailEvent::ConnectionRequired);
        emit error(QStringLiteral("Not connected to a mail server"));
        return;
    }
    if (const auto refusal = refuseLineBreaks({{QStringLiteral("from address"), mail.fromAddress},
                                               {QStringLiteral("from name"), mail.fromName},
                                               {QStringLiteral("to address"), mail.toAddress},
                                               {QStringLiteral("subject"), mail.subject}})) {
        emit error(*refusal);
        return;
    }

    const ComposedMail composed = composeMail(mail);
    if (composed.outcome == ComposedMail::Outcome::HeaderIncomplete) {
        emit event(MailEvent::HeaderIncomplete);
        emit error(composed.error);
        return;
    }
    emit event(MailEvent::EncodeStart);
    if (composed.outcome == ComposedMail::Outcome::AttachmentNotFound) {
        emit event(MailEvent::AttachmentNotFound);
        emit error(composed.error);
        return;
    }
    emit event(MailEvent::EncodeEnd);

    vmime::mailboxList recipients;
    for (const QString& address : composed.recipients)
        recipients.appendMailbox(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(address.toStdString())));
    const vmime::mailbox expeditor(vmime::emailAddress(composed.envelopeFrom.toStdString()));
    const std::string data = composed.data.toStdString();
    vmime::utility::inputStreamStringAdapter input(data);

    emit event(MailEvent::SendStart);
    connection_->tracer->setReporting(true);
    bool keep = true;
    try {
        connection_->transport->send(expeditor, recipients, input, data.size());
        connection_->tracer->setReporting(false);
        emit event(MailEvent::Success);
        return;
    } catch (const vmime::net::smtp::SMTPCommandError& e) {
        // A refusal leaves the conversation in order; the next send starts with RSET.
        connection_->tracer->setReporting(false);
        if (QString::fromStdString(e.command()).startsWith(QLatin1String("RCPT"), Qt::CaseInsensitive))
            emit event(MailEvent::RecipientNotFound);
        else if (isAuthenticationRefusal(e.statusCode()))
            emit event(MailEvent::AuthenticationFailed);
        emit event(MailEvent::Failure);
        emit error(describe(e));
        if (isAuthenticationRefusal(e.statusCode()) && connection_->security == MailSecurity::None)
            emit error(kNoClearPassword);
    } catch (const std::exception& e) {
        // Time-out or broken line: where the conversation stands is unknown, so it ends here.
        connection_->tracer->setReporting(false);
        emit event(MailEvent::Failure);
        emit error(describe(e));
        keep = false;
    }
    if (!keep || !isConnected()) lose();
}

}  // namespace varnek::mail
