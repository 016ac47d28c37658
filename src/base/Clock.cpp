/*
 * Gives a clock that reads the PC's local time anew on each call.
 */
#include "base/Clock.h"

namespace varnek {

Clock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

}  // namespace varnek
