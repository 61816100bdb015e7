#include "features/sync/application/echo_set.h"

#include "core/common/clock.h"

namespace korvane {

EchoSet::EchoSet(const Clock& clock)
    : m_clock(clock)
{
}

void EchoSet::hold(const QString& path)
{
    m_until.insert(path, 0);
}

void EchoSet::release(const QString& path)
{
    m_until.insert(path, m_clock.nowMsecs() + graceMs);
}

void EchoSet::remove(const QString& path)
{
    m_until.remove(path);
}

void EchoSet::clear()
{
    m_until.clear();
}

bool EchoSet::contains(const QString& path) const
{
    const auto it = m_until.constFind(path);
    if (it == m_until.constEnd())
        return false;
    return it.value() == 0 || m_clock.nowMsecs() < it.value();
}

} // namespace korvane
