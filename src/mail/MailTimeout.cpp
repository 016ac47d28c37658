/*
 * Hands the SMTP client one timeout handler per create() call. Each handler times its own wait
 * from its creation or its last reset, and all of them share the factory's cancel flag, so setting
 * that flag ends every wait at its next check.
 */
#include "mail/MailTimeout.h"

namespace varnek::mail {

namespace {

class Handler : public vmime::net::timeoutHandler {
public:
    Handler(std::chrono::milliseconds limit, std::shared_ptr<const std::atomic_bool> cancelled)
        : limit_(limit), cancelled_(std::move(cancelled)), start_(Clock::now()) {}

    bool isTimeOut() override { return *cancelled_ || Clock::now() - start_ >= limit_; }
    void resetTimeOut() override { start_ = Clock::now(); }
    // False makes the client end the wait with an error instead of waiting another period.
    bool handleTimeOut() override { return false; }

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds limit_;
    std::shared_ptr<const std::atomic_bool> cancelled_;
    Clock::time_point start_;
};

}  // namespace

MailTimeoutFactory::MailTimeoutFactory(std::chrono::milliseconds limit, std::shared_ptr<const std::atomic_bool> cancelled)
    : limit_(limit), cancelled_(std::move(cancelled)) {}

std::shared_ptr<vmime::net::timeoutHandler> MailTimeoutFactory::create() {
    return std::make_shared<Handler>(limit_, cancelled_);
}

}  // namespace varnek::mail
