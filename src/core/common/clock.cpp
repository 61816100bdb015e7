/*
 * Holds the shared system clock, built on the first instance() call.
 */
#include "core/common/clock.h"

namespace korvane {

const SystemClock& SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}

} // namespace korvane
