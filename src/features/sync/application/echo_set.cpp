#include "features/sync/application/echo_set.h"

#include "core/common/clock.h"

#include <QDateTime>
#include <QFileInfo>

namespace korvane {

EchoSet::EchoSet(const Clock& clock)
    : m_clock(clock)
{
}

void EchoSet::hold(const QString& path)
{
    m_until.insert(path, Entry {});
}

void EchoSet::release(const QString& path)
{
    m_until.insert(path, Entry { m_clock.nowMsecs() + graceMs, fingerprintOf(path) });
}

std::optional<std::pair<qint64, qint64>> EchoSet::fingerprintOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return std::pair { info.size(), info.lastModified().toMSecsSinceEpoch() };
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
    return it->until == 0 || m_clock.nowMsecs() < it->until;
}

bool EchoSet::ownsChangeOf(const QString& path) const
{
    if (!contains(path))
        return false;
    const Entry& entry = m_until.find(path).value();
    if (entry.until == 0 || !entry.left)
        return true;
    return fingerprintOf(path) == entry.left;
}

bool EchoSet::ownsRemovalOf(const QString& path) const
{
    if (!contains(path))
        return false;
    const Entry& entry = m_until.find(path).value();
    if (entry.until == 0 || !entry.left)
        return true;
    return QFileInfo::exists(path);
}

} // namespace korvane
