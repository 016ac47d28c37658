#pragma once

#include <chrono>

namespace varnek::mail {

// How the mail component reaches the server. The window always uses the defaults; tests choose
// a server on a high port and a short wait.
struct SmtpOptions {
    unsigned short port = 25;
    // Longest silence of the server (greeting, any answer) before the attempt is given up.
    std::chrono::milliseconds timeout{30000};
    // How often an idle connection is looked at, so that a server closing it shows at once.
    std::chrono::milliseconds idleCheck{1000};
};

}  // namespace varnek::mail
