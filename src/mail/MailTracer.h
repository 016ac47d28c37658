#pragma once

#include "mail/MailEvent.h"

#include <vmime/net/tracer.hpp>

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace varnek::mail {

// What the conversation showed that the client does not tell: whether the server offers a login,
// and its last answer (a refused login ends in the client's own words, without the server's).
struct ConversationNotes {
    bool authOffered = false;
    QString lastReply;
};

// Turns the SMTP client's traffic into the component's events while a message is being sent:
// every command line or block of message data going out is a "Packet Sent", every reply line
// coming in a "Status". Outside a send (greeting, QUIT) the traffic is not reported, except that
// the STARTTLS command is told as "Starting TLS". No line's text is ever reported: a login's
// lines carry the password.
class MailTracerFactory : public vmime::net::tracerFactory {
public:
    MailTracerFactory(std::function<void(MailEvent)> report, std::function<void(const QString&)> progress = {});

    std::shared_ptr<vmime::net::tracer> create(std::shared_ptr<vmime::net::service> service, int connectionId) override;

    void setReporting(bool on) { reporting_->store(on); }
    // Filled in on the session's thread while the client talks; read there too.
    const std::shared_ptr<ConversationNotes>& notes() const { return notes_; }

private:
    std::function<void(MailEvent)> report_;
    std::function<void(const QString&)> progress_;
    std::shared_ptr<std::atomic_bool> reporting_ = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<ConversationNotes> notes_ = std::make_shared<ConversationNotes>();
};

}  // namespace varnek::mail
