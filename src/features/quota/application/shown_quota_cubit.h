#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/quota/domain/quota_summary.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvane {

class QuotaSummaryCubit;

// The storage figure of the drive on screen, for the rail's gauge, the browser's
// banner gauge and its status bar: the personal drive's own allowance on the personal
// drive, the organization's summary on an organization's drive (shownQuota). Follows
// the application's summary holder and the drive it is told about.
class ShownQuotaCubit : public StateHolder<std::optional<QuotaSummary>> {
    Q_OBJECT
public:
    // Reads the personal drive again, for a fresh use figure; none keeps the last one.
    using PersonalDriveReader = std::function<QCoro::Task<std::optional<DriveQuotaFigures>>()>;

    explicit ShownQuotaCubit(
        QuotaSummaryCubit& organization, PersonalDriveReader readPersonal = {}, QObject* parent = nullptr);

    // The drive on screen; none while no drive is loaded (signed out, first load).
    void setDrive(std::optional<DriveQuotaFigures> drive);
    const std::optional<DriveQuotaFigures>& drive() const { return m_drive; }

    // A fresh figure: the organization's summary, and the personal drive's own figures
    // while that drive is on screen.
    QCoro::Task<> load();

private:
    void refresh();

    QuotaSummaryCubit& m_organization;
    PersonalDriveReader m_readPersonal;
    std::optional<DriveQuotaFigures> m_drive;
    // A newer drive (or a newer read) makes an older read's answer stale.
    LifetimeGuard m_reads;
};

} // namespace korvane
