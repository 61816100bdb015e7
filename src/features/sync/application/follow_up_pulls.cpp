/*
 * Starts pulls from a repeating timer and from single shots, asking whether a pull is still wanted
 * when its timer fires, not when it is set. A counter bounds the follow-ups that come one after
 * another.
 */
#include "features/sync/application/follow_up_pulls.h"

#include "features/sync/application/echo_set.h"

#include <utility>

namespace korvane {

FollowUpPulls::FollowUpPulls(QObject* context, StillWanted pollWanted, Pull pull)
    : m_context(context)
    , m_pull(std::move(pull))
{
    m_pollTimer.setInterval(pollPeriod);
    QObject::connect(&m_pollTimer, &QTimer::timeout, context, [this, pollWanted = std::move(pollWanted)] {
        if (pollWanted())
            m_pull(QStringLiteral("pull periodique"));
    });
}

void FollowUpPulls::afterOwnWrites(bool passedOverOwnWrite, StillWanted wanted)
{
    // The next poll may be minutes away.
    if (!passedOverOwnWrite) {
        m_lookAgainInARow = 0;
        return;
    }
    // After three in a row a fourth is not scheduled; a call that passed over nothing resets the
    // count.
    if (m_lookAgainInARow >= maxLooksAgainInARow)
        return;
    ++m_lookAgainInARow;
    // 2000 + 250 = 2250 ms, so echo entries released before this call have expired by then.
    pullLater(std::chrono::milliseconds(EchoSet::graceMs + 250), std::move(wanted),
        QStringLiteral("pull apres les ecritures du miroir"));
}

void FollowUpPulls::pullLater(std::chrono::milliseconds delay, StillWanted wanted, const QString& why)
{
    // The callbacks are captured by value instead of this, so a waiting shot depends only on the
    // context object.
    QTimer::singleShot(delay, m_context, [pull = m_pull, wanted = std::move(wanted), why] {
        if (wanted())
            pull(why);
    });
}

} // namespace korvane
