#pragma once

#include <stdexcept>
#include <string>

namespace varnek {

// Raised by the harmonic analysis when the arrester's frequency code gives no period length.
// The only exception type of its own the program has; it carries its message text ("error period").
class PPeriodException : public std::runtime_error {
public:
    explicit PPeriodException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace varnek
