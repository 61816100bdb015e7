/*
 * Tells the mirror's own changes on disk from the user's. A path is held with end time 0, then
 * released with an end time read from the clock; an expired entry stays in the table but is
 * treated as absent until it is replaced or removed. Vacated paths are kept in a separate set, so
 * they can still answer for a removal once the entry has expired.
 */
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
    release(path, fingerprintOf(path));
}

void EchoSet::release(const QString& path, std::optional<std::pair<qint64, qint64>> left)
{
    // A file the mirror left at the path is the item's again: its removal is the user's.
    if (left)
        m_vacated.remove(path);
    m_until.insert(path, Entry { m_clock.nowMsecs() + graceMs, left });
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

void EchoSet::vacated(const QString& path)
{
    m_vacated.insert(path);
}

void EchoSet::forgetVacated(const QString& path)
{
    m_vacated.remove(path);
}

void EchoSet::clear()
{
    m_until.clear();
    m_vacated.clear();
}

const EchoSet::Entry* EchoSet::heldEntry(const QString& path) const
{
    const auto it = m_until.constFind(path);
    // The end instant is already outside: released at 10000, an entry holds through 11999 and is
    // gone at 12000.
    if (it == m_until.constEnd() || (it->until != 0 && m_clock.nowMsecs() >= it->until))
        return nullptr;
    return &it.value();
}

bool EchoSet::contains(const QString& path) const
{
    return heldEntry(path) != nullptr;
}

bool EchoSet::ownsChangeOf(const QString& path) const
{
    const Entry* entry = heldEntry(path);
    if (!entry)
        return false;
    // With no file recorded at release there is nothing to compare, so the whole grace period
    // counts as the mirror's.
    if (entry->until == 0 || !entry->left)
        return true;
    return fingerprintOf(path) == entry->left;
}

bool EchoSet::ownsRemovalOf(const QString& path) const
{
    const Entry* entry = heldEntry(path);
    if (!entry) {
        // exists() follows links and is false for a dangling one, so isSymLink() is asked too
        // before the path counts as empty.
        const QFileInfo now(path);
        return m_vacated.contains(path) && !now.exists() && !now.isSymLink();
    }
    return entry->until == 0 || !entry->left || QFileInfo::exists(path);
}

} // namespace korvane
