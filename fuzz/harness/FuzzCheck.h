#pragma once

#include <functional>
#include <string>

namespace varnek::fuzz {

// A property of the code under test that an input broke. The fuzzer takes it for a crash and
// keeps the input; the regression test records it as a failure and goes on.
using FailureHandler = std::function<void(const std::string& where, const std::string& what)>;

// Replaces the handler (the default prints the failure and aborts); returns the previous one.
FailureHandler setFailureHandler(FailureHandler handler);

void fail(const char* file, int line, const std::string& what);

// With VARNEK_FUZZ_TRACE set, prints how far an input got, to see what the seeds reach.
void trace(const std::string& line);

}  // namespace varnek::fuzz

#define FUZZ_CHECK(cond)                                                       \
    do {                                                                       \
        if (!(cond)) ::varnek::fuzz::fail(__FILE__, __LINE__, "FUZZ_CHECK(" #cond ")"); \
    } while (0)

#define FUZZ_CHECK_MSG(cond, message)                                          \
    do {                                                                       \
        if (!(cond)) ::varnek::fuzz::fail(__FILE__, __LINE__, std::string(#cond ": ") + (message)); \
    } while (0)
