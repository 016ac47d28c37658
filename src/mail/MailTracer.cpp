/*
 * Every tracer the factory creates shares the factory's reporting flag and conversation notes, so
 * setReporting() and notes() act on each connection's tracer, even one made before the call.
 * Outgoing lines may post the STARTTLS progress text and reset authOffered; incoming lines may set
 * authOffered and always set lastReply; both kinds emit an event only while reporting is on.
 */
#include "mail/MailTracer.h"

namespace varnek::mail {

namespace {

class Tracer : public vmime::net::tracer {
public:
    Tracer(std::function<void(MailEvent)> report, std::function<void(const QString&)> progress,
           std::shared_ptr<const std::atomic_bool> reporting, std::shared_ptr<ConversationNotes> notes)
        : report_(std::move(report)), progress_(std::move(progress)), reporting_(std::move(reporting)),
          notes_(std::move(notes)) {}

    void traceSend(const vmime::string& line) override {
        // Trimmed and compared without case, so "starttls\r\n" counts too; this progress text is
        // posted whether or not reporting is on.
        if (progress_ && QString::fromStdString(line).trimmed().compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0)
            progress_(QStringLiteral("Starting TLS"));
        // The EHLO after STARTTLS starts the list of extensions afresh.
        if (QString::fromStdString(line).startsWith(QLatin1String("EHLO"), Qt::CaseInsensitive)) notes_->authOffered = false;
        emitIfReporting(MailEvent::PacketSent);
    }
    void traceSendBytes(const size_t, const vmime::string&) override { emitIfReporting(MailEvent::PacketSent); }
    void traceReceive(const vmime::string& line) override {
        const QString l = QString::fromStdString(line).trimmed();
        // "250-AUTH PLAIN LOGIN" or the older "250-AUTH=PLAIN LOGIN".
        if (l.size() > 8 && l.startsWith(QLatin1String("250")) && l.mid(4, 4).compare(QLatin1String("AUTH"), Qt::CaseInsensitive) == 0)
            notes_->authOffered = true;
        // Every reply line overwrites this, so after a failure it holds the server's final answer.
        notes_->lastReply = l;
        emitIfReporting(MailEvent::Status);
    }
    // Received data blocks give no event; only whole reply lines do.
    void traceReceiveBytes(const size_t, const vmime::string&) override {}

private:
    void emitIfReporting(MailEvent e) {
        if (*reporting_) report_(e);
    }

    std::function<void(MailEvent)> report_;
    std::function<void(const QString&)> progress_;
    std::shared_ptr<const std::atomic_bool> reporting_;
    std::shared_ptr<ConversationNotes> notes_;
};

}  // namespace

MailTracerFactory::MailTracerFactory(std::function<void(MailEvent)> report, std::function<void(const QString&)> progress)
    : report_(std::move(report)), progress_(std::move(progress)) {}

std::shared_ptr<vmime::net::tracer> MailTracerFactory::create(std::shared_ptr<vmime::net::service>, int) {
    return std::make_shared<Tracer>(report_, progress_, reporting_, notes_);
}

}  // namespace varnek::mail
