/*
 * Replaces the library's host-name lookup with a name set per thread, and installs that handler
 * once for the whole process.
 */
#include "mail/HeloNameHandler.h"

#include <mutex>

namespace varnek::mail {

namespace {
// Each connection thread keeps its own name. It stays empty until announced, which falls back to
// the platform name.
thread_local std::string announcedName;
}

const vmime::string HeloNameHandler::getHostName() const {
    if (!announcedName.empty()) return announcedName;
    return PlatformHandler::getHostName();
}

void HeloNameHandler::install() {
    static std::once_flag once;
    std::call_once(once, [] { vmime::platform::setHandler<HeloNameHandler>(); });
}

void HeloNameHandler::announceOnThisThread(const std::string& name) { announcedName = name; }

}  // namespace varnek::mail
