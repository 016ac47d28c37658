#pragma once

#include <QDateTime>

#include <functional>

namespace varnek {

// The PC's present local date and time. Passed in wherever a rule reads the time, so tests fix it.
using Clock = std::function<QDateTime()>;

// The PC's own clock.
Clock systemClock();

}  // namespace varnek
