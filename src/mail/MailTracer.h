#pragma once

#include "mail/MailEvent.h"

#include <vmime/net/tracer.hpp>

#include <atomic>
#include <functional>
#include <memory>

namespace varnek::mail {

// Turns the SMTP client's traffic into the component's events while a message is being sent:
// every command line or block of message data going out is a "Packet Sent", every reply line
// coming in a "Status". Outside a send (greeting, QUIT) the traffic is not reported.
class MailTracerFactory : public vmime::net::tracerFactory {
public:
    explicit MailTracerFactory(std::function<void(MailEvent)> report);

    std::shared_ptr<vmime::net::tracer> create(std::shared_ptr<vmime::net::service> service, int connectionId) override;

    void setReporting(bool on) { reporting_->store(on); }

private:
    std::function<void(MailEvent)> report_;
    std::shared_ptr<std::atomic_bool> reporting_ = std::make_shared<std::atomic_bool>(false);
};

}  // namespace varnek::mail
