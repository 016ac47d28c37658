#pragma once

#include <vmime/config.hpp>
#if VMIME_PLATFORM_IS_WINDOWS
#include <vmime/platforms/windows/windowsHandler.hpp>
#else
#include <vmime/platforms/posix/posixHandler.hpp>
#endif

#include <string>

namespace varnek::mail {

#if VMIME_PLATFORM_IS_WINDOWS
using PlatformHandler = vmime::platforms::windows::windowsHandler;
#else
using PlatformHandler = vmime::platforms::posix::posixHandler;
#endif

// The SMTP client greets the server ("EHLO", then "HELO") with the platform's host name. Our
// greeting carries the user identity from the mail settings instead, and each connection runs
// on a thread of its own, so the name is kept per thread.
class HeloNameHandler : public PlatformHandler {
public:
    const vmime::string getHostName() const override;

    // Makes the library use this handler; safe to call any number of times.
    static void install();

    // Greetings sent from the calling thread announce `name`; an empty name falls back to the
    // machine's own host name, since a greeting without a name is refused by every server.
    static void announceOnThisThread(const std::string& name);
};

}  // namespace varnek::mail
