#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace korvane {

class Clock;
class ItemSharesCubit;
class PermissionCacheService;
class ShareRemoteDatasource;

// The "Partages" tab of the details panel: the active shares of one item, each with
// its principal and role. It owns a holder of its own, loaded when it is made and
// closed when it goes.
class ItemSharesTab : public QWidget {
    Q_OBJECT
public:
    ItemSharesTab(ShareRemoteDatasource& shares, PermissionCacheService& permissions, const Clock& clock,
        const QString& driveId, const QString& itemId, QWidget* parent = nullptr);
    ~ItemSharesTab() override;

private:
    void render();

    std::unique_ptr<ItemSharesCubit> m_shares;
    const Clock& m_clock;
    QVBoxLayout* m_column;
};

} // namespace korvane
