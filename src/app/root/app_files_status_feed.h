#pragma once

#include "features/files/application/files_status_feed.h"

#include <QPointer>

namespace korvane {

class PinnedItemsCubit;
class ShownQuotaCubit;
class SyncStatusCubit;

// The browser status bar's feed over the sync engine's status holder, the pins and the
// quota of the drive on screen; each may be absent (the sync then reads idle, the count 0,
// the quota unknown).
class AppFilesStatusFeed final : public FilesStatusFeed {
    Q_OBJECT
public:
    AppFilesStatusFeed(
        SyncStatusCubit* syncStatus, PinnedItemsCubit* pins, ShownQuotaCubit* quota, QObject* parent = nullptr);

    FilesStatusBarInputs::Sync syncState() const override;
    std::optional<QString> syncErrorMessage() const override;
    std::optional<QString> syncProblem() const override;
    int unsyncedCount() const override;
    QStringList unsyncedReasons() const override;
    bool syncSettled() const override;
    int pinnedCount() const override;
    std::optional<FilesQuotaSummary> quota() const override;
    void syncNow() override;

private:
    QPointer<SyncStatusCubit> m_syncStatus;
    QPointer<PinnedItemsCubit> m_pins;
    QPointer<ShownQuotaCubit> m_quota;
};

} // namespace korvane
