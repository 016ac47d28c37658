#pragma once

#include <vmime/net/timeoutHandler.hpp>

#include <atomic>
#include <chrono>
#include <memory>

namespace varnek::mail {

// How long the SMTP client waits for the server before it gives up (no greeting, no answer),
// and a way to stop a wait at once when the mail window goes away. Each wait ends with an
// error; the client never keeps waiting on its own.
class MailTimeoutFactory : public vmime::net::timeoutHandlerFactory {
public:
    MailTimeoutFactory(std::chrono::milliseconds limit, std::shared_ptr<const std::atomic_bool> cancelled);

    std::shared_ptr<vmime::net::timeoutHandler> create() override;

private:
    std::chrono::milliseconds limit_;
    std::shared_ptr<const std::atomic_bool> cancelled_;
};

}  // namespace varnek::mail
