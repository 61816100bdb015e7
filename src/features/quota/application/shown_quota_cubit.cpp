/*
 * Derives the displayed figure from the chosen drive and the organization's summary, and
 * recomputes it when either changes. load() refreshes the organization first, then reads the
 * personal drive again if that is the one on screen.
 */
#include "features/quota/application/shown_quota_cubit.h"

#include "features/quota/application/quota_summary_cubit.h"

namespace korvane {

ShownQuotaCubit::ShownQuotaCubit(QuotaSummaryCubit& organization, PersonalDriveReader readPersonal, QObject* parent)
    : StateHolder<std::optional<QuotaSummary>>(organization.state(), parent)
    , m_organization(organization)
    , m_readPersonal(std::move(readPersonal))
{
    connect(&organization, &StateHolderBase::stateChanged, this, &ShownQuotaCubit::refresh);
}

void ShownQuotaCubit::setDrive(std::optional<DriveQuotaFigures> drive)
{
    if (drive == m_drive)
        return;
    // Revoked before the new drive is stored, so a read still under way cannot overwrite it with
    // the previous drive's figures.
    m_reads.revoke();
    m_drive = drive;
    refresh();
}

void ShownQuotaCubit::refresh()
{
    publish(shownQuota(m_drive, m_organization.state()));
}

QCoro::Task<> ShownQuotaCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    QCoro::Task<> organizationLoad = m_organization.load();
    co_await std::move(organizationLoad);
    if (!alive || !m_drive || !m_drive->personal || !m_readPersonal)
        co_return;
    const LifetimeGuard::Watch current = m_reads.renew();
    // The copy in the coroutine frame keeps the callable alive while its task is suspended, even
    // if this object goes meanwhile.
    PersonalDriveReader read = m_readPersonal;
    std::optional<DriveQuotaFigures> fresh;
    try {
        fresh = co_await read();
    } catch (...) {
        // The figures read with the drive stay: a gauge never goes blank for a refresh.
    }
    if (!alive || !current || !fresh || !m_drive || !m_drive->personal)
        co_return;
    m_drive = fresh;
    refresh();
}

} // namespace korvane

#include "moc_shown_quota_cubit.cpp"
