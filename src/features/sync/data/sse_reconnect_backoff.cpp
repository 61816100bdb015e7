/*
 * Derives each reconnect wait from how long the last connection lived.
 */
#include "features/sync/data/sse_reconnect_backoff.h"

#include <algorithm>

namespace korvane {

std::chrono::milliseconds SseReconnectBackoff::afterNormalEnd(std::chrono::milliseconds lived)
{
    if (lived >= healthyLifetime) {
        m_delay = initialDelay;
        return std::chrono::milliseconds(0);
    }
    // A clean but early end waits like a failure, so a server that closes at once is not called in
    // a tight loop.
    return takeAndDouble();
}

std::chrono::milliseconds SseReconnectBackoff::afterFailure(std::chrono::milliseconds lived)
{
    if (lived >= healthyLifetime)
        m_delay = initialDelay;
    return takeAndDouble();
}

std::chrono::milliseconds SseReconnectBackoff::takeAndDouble()
{
    const std::chrono::milliseconds wait = m_delay;
    // After 16 s the doubled 32 s is cut to 30 s.
    m_delay = std::clamp(m_delay * 2, initialDelay, maxDelay);
    return wait;
}

} // namespace korvane
