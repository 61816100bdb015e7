#pragma once

#include <cstdio>
#include <cstdlib>

namespace korvane::test {

// A crash helper's stop: tells its parent on stdout that it reached the point to be
// killed at, then waits for the kill. Ends the process itself when the parent goes away.
[[noreturn]] inline void pauseForKill()
{
    std::fputs("paused\n", stdout);
    std::fflush(stdout);
    for (;;) {
        if (std::getchar() == EOF)
            std::abort();
    }
}

} // namespace korvane::test
