#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class ActiveDriveCubit;
class AppButton;
class AppErrorStateView;
class AppIconButton;
class AppL10n;
class Clock;
class ItemPermissionCubit;
class TrashCubit;

struct TrashPageDependencies {
    ActiveDriveCubit& activeDrive;
    std::function<std::unique_ptr<TrashCubit>()> makeTrash;
    std::function<std::unique_ptr<ItemPermissionCubit>()> makePermission;
    const Clock& clock;
    // A back control when given.
    std::function<void()> onBack;
};

// "Corbeille": the trash of the active drive, as a table on a wide body or a list on a
// narrow one, with restore, restore all, delete for good and empty, each deletion asked
// first. Deleting for good and emptying need the right to manage the drive's root. The
// page owns its holders and closes them when it goes.
class TrashPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 600;

    explicit TrashPage(TrashPageDependencies deps, QWidget* parent = nullptr);
    ~TrashPage() override;

    TrashCubit* trash() const { return m_trash.get(); }
    bool mayManage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The catalogue is the one where the page stands, known once it is placed.
    void applyTexts();
    void followDrive();
    void render();
    void renderActions();
    void renderList();
    void reload();
    void restore(const DriveItem& item);
    void showRowMenu(const DriveItem& item, QPoint globalPosition);
    QCoro::Task<> confirmDelete(DriveItem item);
    QCoro::Task<> confirmEmptyTrash();
    QCoro::Task<> confirmRestoreAll();
    QCoro::Task<> restoreItem(DriveItem item);
    bool wideWindow() const;

    TrashPageDependencies m_deps;
    const AppL10n* m_l10n;
    std::unique_ptr<TrashCubit> m_trash;
    std::unique_ptr<ItemPermissionCubit> m_permission;
    QString m_shownDriveId;
    QStackedLayout* m_body = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_errorHost = nullptr;
    QPointer<AppErrorStateView> m_error;
    QWidget* m_empty = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_listHost = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_tableHeader = nullptr;
    QWidget* m_loadMore = nullptr;
    QWidget* m_busy = nullptr;
    AppButton* m_restoreAll = nullptr;
    AppButton* m_emptyAll = nullptr;
    AppIconButton* m_restoreAllIcon = nullptr;
    AppIconButton* m_emptyAllIcon = nullptr;
    bool m_compact = false;
    bool m_errorShown = false;
};

} // namespace korvane
