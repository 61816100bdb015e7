/*
 * Orders sessions for display through a chain of tie-breakers, each consulted only when the
 * previous one finds both sessions equal.
 */
#include "features/security/application/session_order.h"

#include <algorithm>

namespace korvane {

namespace {

// A session without a last-seen time is ranked by its opening time; both may be missing.
const std::optional<QDateTime>& activityTime(const ActiveSession& session)
{
    return session.lastSeenAt ? session.lastSeenAt : session.issuedAt;
}

bool comesBefore(const ActiveSession& a, const ActiveSession& b)
{
    if (a.current != b.current)
        return a.current;
    const std::optional<QDateTime>& aTime = activityTime(a);
    const std::optional<QDateTime>& bTime = activityTime(b);
    if (aTime.has_value() != bTime.has_value())
        return aTime.has_value();
    // Later times sort first, so 10:05 precedes 10:00.
    if (aTime && *aTime != *bTime)
        return *aTime > *bTime;
    return a.id < b.id;
}

} // namespace

QList<ActiveSession> sortedSessions(QList<ActiveSession> sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(), comesBefore);
    return sessions;
}

} // namespace korvane
