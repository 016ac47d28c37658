#include "mail/MailTracer.h"

namespace varnek::mail {

namespace {

class Tracer : public vmime::net::tracer {
public:
    Tracer(std::function<void(MailEvent)> report, std::shared_ptr<const std::atomic_bool> reporting)
        : report_(std::move(report)), reporting_(std::move(reporting)) {}

    void traceSend(const vmime::string&) override { emitIfReporting(MailEvent::PacketSent); }
    void traceSendBytes(const size_t, const vmime::string&) override { emitIfReporting(MailEvent::PacketSent); }
    void traceReceive(const vmime::string&) override { emitIfReporting(MailEvent::Status); }
    void traceReceiveBytes(const size_t, const vmime::string&) override {}

private:
    void emitIfReporting(MailEvent e) {
        if (*reporting_) report_(e);
    }

    std::function<void(MailEvent)> report_;
    std::shared_ptr<const std::atomic_bool> reporting_;
};

}  // namespace

MailTracerFactory::MailTracerFactory(std::function<void(MailEvent)> report) : report_(std::move(report)) {}

std::shared_ptr<vmime::net::tracer> MailTracerFactory::create(std::shared_ptr<vmime::net::service>, int) {
    return std::make_shared<Tracer>(report_, reporting_);
}

}  // namespace varnek::mail
