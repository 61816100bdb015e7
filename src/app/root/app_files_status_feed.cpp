/*
 * Gathers three independent state holders into one feed for the status bar. Each holder's state
 * change is forwarded as the same changed signal, which carries no detail, so a listener reads the
 * getters again. The getters keep no copy: they compute their answer from the holders' current
 * state. The holders are held through QPointer, so one destroyed after construction reads as
 * absent, and each getter checks for that before it reads.
 */
#include "app/root/app_files_status_feed.h"

#include "core/common/fire_and_forget.h"
#include "features/pinning/application/pinned_items_cubit.h"
#include "features/quota/application/shown_quota_cubit.h"
#include "features/sync/application/sync_status_cubit.h"

namespace korvane {

AppFilesStatusFeed::AppFilesStatusFeed(
    SyncStatusCubit* syncStatus, PinnedItemsCubit* pins, ShownQuotaCubit* quota, QObject* parent)
    : FilesStatusFeed(parent)
    , m_syncStatus(syncStatus)
    , m_pins(pins)
    , m_quota(quota)
{
    // An absent holder is skipped, as connecting a null sender only makes Qt log a warning.
    if (syncStatus)
        connect(syncStatus, &StateHolderBase::stateChanged, this, &FilesStatusFeed::changed);
    if (pins)
        connect(pins, &StateHolderBase::stateChanged, this, &FilesStatusFeed::changed);
    if (quota)
        connect(quota, &StateHolderBase::stateChanged, this, &FilesStatusFeed::changed);
}

FilesStatusBarInputs::Sync AppFilesStatusFeed::syncState() const
{
    if (!m_syncStatus)
        return FilesStatusBarInputs::Sync::idle;
    // The engine's pause, or deletions held for the user: the mirror does not follow,
    // whatever the server cycle says.
    if (m_syncStatus->state().pauseText())
        return FilesStatusBarInputs::Sync::paused;
    switch (m_syncStatus->state().mode) {
    case SyncMode::idle:
        return FilesStatusBarInputs::Sync::idle;
    case SyncMode::syncing:
        return FilesStatusBarInputs::Sync::syncing;
    case SyncMode::error:
        return FilesStatusBarInputs::Sync::error;
    case SyncMode::offline:
        return FilesStatusBarInputs::Sync::offline;
    }
    // Reached only by a mode outside the four above. The switch has no default, which lets the
    // compiler warn when a mode is added.
    return FilesStatusBarInputs::Sync::idle;
}

std::optional<QString> AppFilesStatusFeed::syncErrorMessage() const
{
    // Tests the mode itself, not syncState(), so the message is still given while a pause makes
    // the bar read paused.
    if (!m_syncStatus || m_syncStatus->state().mode != SyncMode::error)
        return std::nullopt;
    const std::optional<QString>& message = m_syncStatus->state().errorMessage;
    // A message of blanks only, such as "  ", counts as none; any other is returned untrimmed.
    if (!message || message->trimmed().isEmpty())
        return std::nullopt;
    return message;
}

std::optional<QString> AppFilesStatusFeed::syncProblem() const
{
    if (!m_syncStatus)
        return std::nullopt;
    // The pause text comes first, in line with syncState(): while it exists, the problem text is
    // not reported.
    if (const std::optional<QString> paused = m_syncStatus->state().pauseText())
        return paused;
    return m_syncStatus->state().problemText();
}

int AppFilesStatusFeed::unsyncedCount() const
{
    return m_syncStatus ? m_syncStatus->state().unsyncedCount() : 0;
}

QStringList AppFilesStatusFeed::unsyncedReasons() const
{
    return m_syncStatus ? m_syncStatus->state().unsyncedReasons() : QStringList();
}

bool AppFilesStatusFeed::syncSettled() const
{
    if (!m_syncStatus)
        return false;
    // A pass that ended, well or not; before the first one, nothing has been looked at.
    const SyncStatusState& state = m_syncStatus->state();
    return state.lastSyncAt.has_value() || state.errorMessage.has_value();
}

int AppFilesStatusFeed::pinnedCount() const
{
    return m_pins ? int(m_pins->state().size()) : 0;
}

std::optional<FilesQuotaSummary> AppFilesStatusFeed::quota() const
{
    // Two cases give no summary: the holder is gone, or it holds no quota at the moment.
    if (!m_quota || !m_quota->state())
        return std::nullopt;
    const QuotaSummary& summary = *m_quota->state();
    return FilesQuotaSummary { summary.configured, summary.usedBytes, summary.quotaBytes, summary.warningThreshold };
}

void AppFilesStatusFeed::syncNow()
{
    if (m_syncStatus)
        fireAndForget(m_syncStatus->syncOnce(), QStringLiteral("synchronisation depuis la barre d'etat"));
}

} // namespace korvane

#include "moc_app_files_status_feed.cpp"
