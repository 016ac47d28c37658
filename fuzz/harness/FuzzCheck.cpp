/*
 * Routes failed fuzz checks to a replaceable handler, which by default prints the file and line
 * with the message and then aborts, and prints trace lines only when VARNEK_FUZZ_TRACE is set.
 */
#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace varnek::fuzz {

namespace {

FailureHandler& handler() {
    static FailureHandler current = [](const std::string& where, const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
        std::abort();
    };
    return current;
}

}  // namespace

FailureHandler setFailureHandler(FailureHandler next) {
    FailureHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

void trace(const std::string& line) {
    // The variable is read once, on the first call, so setting it later in the run changes
    // nothing.
    static const bool on = std::getenv("VARNEK_FUZZ_TRACE") != nullptr;
    if (on) std::fprintf(stderr, "trace: %s\n", line.c_str());
}

void fail(const char* file, int line, const std::string& what) {
    handler()(std::string(file) + ":" + std::to_string(line), what);
}

}  // namespace varnek::fuzz
