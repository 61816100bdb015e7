#pragma once

#include "features/sync/application/snapshot_pull.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace korvane {

// The files a pull left undownloaded for want of disk space: they wait, unfetched, for a
// pull that finds room for them.
class DiskSpaceWait {
public:
    // The bytes the waiting files need; none while nothing waits.
    std::optional<qint64> neededBytes() const
    {
        return m_shortfall ? std::optional<qint64>(m_shortfall->neededBytes) : std::nullopt;
    }
    bool waiting() const { return m_shortfall.has_value(); }
    // After a pull of the drive: a failed walk may not have reached the files that
    // waited for space, so they still do.
    void afterPull(const std::optional<SnapshotPull::DiskShortfall>& shortfall, bool failed)
    {
        if (shortfall)
            m_shortfall = shortfall;
        else if (!failed)
            m_shortfall.reset();
    }
    void reset() { m_shortfall.reset(); }

private:
    std::optional<SnapshotPull::DiskShortfall> m_shortfall;
};

} // namespace korvane
