#pragma once

#include <sched.h>

namespace korvane::test {

// While it lives, the calling thread, and the threads and processes it starts meanwhile,
// share one core, as on a slow or loaded machine; the thread gets its cores back with its
// end. Threads started meanwhile keep the one core.
class OneCore {
public:
    OneCore()
    {
        m_saved = ::sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore()
    {
        if (m_saved)
            ::sched_setaffinity(0, sizeof m_before, &m_before);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t m_before {};
    bool m_saved = false;
};

} // namespace korvane::test
