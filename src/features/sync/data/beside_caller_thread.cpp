#include "features/sync/data/beside_caller_thread.h"

#include <pthread.h>
#include <sched.h>
#include <utility>

namespace korvane {

namespace {

// Moves the calling thread off callerCpu, then gives it back every processor it had: the
// move is made at once, and nothing holds the thread there afterwards.
void leaveProcessor(int callerCpu)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (callerCpu < 0 || callerCpu >= CPU_SETSIZE
        || pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0
        || !CPU_ISSET(callerCpu, &allowed) || CPU_COUNT(&allowed) < 2)
        return;
    cpu_set_t elsewhere = allowed;
    CPU_CLR(callerCpu, &elsewhere);
    if (pthread_setaffinity_np(pthread_self(), sizeof elsewhere, &elsewhere) == 0)
        pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
}

} // namespace

std::thread startBesideCaller(std::function<void()> work)
{
    const int callerCpu = sched_getcpu();
    return std::thread([callerCpu, work = std::move(work)] {
        leaveProcessor(callerCpu);
        work();
    });
}

} // namespace korvane
