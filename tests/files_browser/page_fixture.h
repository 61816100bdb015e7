#pragma once

#include "auth_session/auth_cubit.h"
#include "core/common/state_holder.h"
#include "drives/drives_fixture.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/files/application/file_type_filter_controller.h"
#include "features/files/application/files_clipboard.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/item_pinning.h"
#include "features/files/application/item_revealer.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/selection_permission_cubit.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/data/drive_item_dto.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "files/browser_fixture.h"
#include "platform_adapter/in_memory_preferences.h"
#include "services/auth/auth_repository.h"
#include "support/fake_drive_tree.h"

#include <QListView>
#include <QWidget>
#include <memory>

namespace korvane::test {

// A session that is signed in from the start, for the avatar, "Moi" and the manual
// drive entry.
class SignedInSessionRepository final : public AuthRepository {
public:
    AuthUser user;
    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return user; }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override { co_return user; }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }
};

inline QCoro::Task<> createShortcutThrough(
    FilesRemoteDatasource* remote, QString driveId, QString name, QString parentId, QString targetItemId)
{
    const DriveItemDto created = co_await remote->createShortcut(
        std::move(driveId), std::move(name), std::move(parentId), std::move(targetItemId));
    Q_UNUSED(created);
}

// The browser page over real parts: the active-drive holder against one loopback
// service, the browser holder, its SQLite file and the item data source against
// another, which serves a sample tree for drive "d1".
struct PageFixture {
    DrivesFixture drives;
    std::unique_ptr<BrowserFixture> files;
    InMemoryPreferences preferences;
    FilesSortCubit sort { preferences };
    ViewModeCubit viewMode { preferences };
    FileTypeFilterController typeFilter;
    SignedInSessionRepository sessionRepository;
    std::unique_ptr<AuthCubit> session;
    std::unique_ptr<FakeDriveTree> tree;
    std::unique_ptr<PermissionCacheService> permissions;
    FilesClipboard clipboard;
    // Thumbnails of the grid and the details; none unless a test or a tool sets one.
    ThumbnailLoader* thumbnails = nullptr;
    // Set before showPage() to offer the pin and reveal entries.
    ItemPinning* pinning = nullptr;
    const ItemRevealer* revealer = nullptr;
    // Set before showPage() to mark the items kept on this device.
    StateHolder<QSet<QString>>* pinnedItems = nullptr;
    // The window around the page when it is narrower than its window (the shell's side
    // areas); destroyed after the page.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<FilesBrowserPage> page;
    // Set before showPage() for Ctrl+U, folder import and drops.
    UploadQueueCubit* uploads = nullptr;
    // Set before showPage() to offer "Créer un raccourci" through the item data source.
    bool shortcuts = false;
    // Set before showPage() to offer "Partager…".
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> shareItem;
    // Set before showPage() to offer "Lien public" and "Transférer la propriété".
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> openLinkSettings;
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> transferOwnership;
    // Set before showPage() to offer "Ajouter aux favoris".
    std::function<QCoro::Task<>(QString driveId, QString itemId)> starItem;
    // Set before showPage() to offer the online editor for office documents.
    std::function<void(QWidget* context, const DriveItem& item)> openDocsEditor;
    // Set before showPage() to open files (a double click, Entrée, "Ouvrir").
    std::function<void(QWidget* context, const DriveItem& item)> openFile;
    // Set before showPage() for the details' "Partages" tab.
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeSharesTab;
    // Set before showPage() to offer "Annuler" after a deletion.
    std::function<QCoro::Task<TrashRestoreReport>(QList<DriveItem> items)> restoreFromTrash;

    bool start()
    {
        if (!drives.start())
            return false;
        files = std::make_unique<BrowserFixture>(&drives.history);
        if (!files->start())
            return false;
        tree = std::make_unique<FakeDriveTree>(FakeDriveTree::sample(QStringLiteral("d1"), files->clock.nowUtc()));
        tree->serve(files->service);
        tree->serveOperations(files->service);
        // Full rights unless a test says otherwise.
        files->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/:id/shares/resolved"),
            FakeResponse::data(QJsonObject { { "effectivePermission", "MANAGE" } }));
        permissions = std::make_unique<PermissionCacheService>(files->clock);
        QJsonObject drive = driveJson(QStringLiteral("d1"), QStringLiteral("PERSONAL"));
        drive.insert(QStringLiteral("name"), QStringLiteral("Mon drive"));
        drives.service.on("GET", QStringLiteral("/api/v1/drives/d1"), FakeResponse::data(drive));
        sessionRepository.user.sub = QStringLiteral("u1");
        sessionRepository.user.name = QStringLiteral("Jeanne Martin");
        sessionRepository.user.activeOrgId = QStringLiteral("org-42");
        session = std::make_unique<AuthCubit>(sessionRepository);
        runTask(session->bootstrap());
        return true;
    }

    FilesBrowserPage& showPage(int width = 1200, int height = 800)
    {
        FilesBrowserPageDependencies deps {
            .browser = *files->bloc,
            .activeDrive = *drives.cubit,
            .sort = sort,
            .viewMode = viewMode,
            .history = drives.history,
            .typeFilter = typeFilter,
            .clock = files->clock,
            .makeSelection = [this] { return std::make_unique<SelectionCubit>(files->deletions); },
            .makeDrivesList = [this] { return std::make_unique<DrivesListCubit>(*drives.repository); },
            .session = session.get(),
            .files = files->files.get(),
            .clipboard = &clipboard,
            .makeItemPermission
            = [this] { return std::make_unique<ItemPermissionCubit>(*files->client, *permissions, files->clock); },
            .makeSelectionPermission
            = [this] { return std::make_unique<SelectionPermissionCubit>(*files->client, *permissions, files->clock); },
            .uploads = uploads,
            .thumbnails = thumbnails,
            .pinning = pinning,
            .revealer = revealer,
            .pinnedItems = pinnedItems,
        };
        if (shortcuts) {
            deps.createShortcut = [this](QString driveId, QString name, QString parentId, QString targetItemId) {
                return createShortcutThrough(
                    files->remote.get(), std::move(driveId), std::move(name), std::move(parentId), std::move(targetItemId));
            };
        }
        deps.shareItem = shareItem;
        deps.openLinkSettings = openLinkSettings;
        deps.transferOwnership = transferOwnership;
        deps.starItem = starItem;
        deps.openDocsEditor = openDocsEditor;
        deps.openFile = openFile;
        deps.makeSharesTab = makeSharesTab;
        deps.restoreFromTrash = restoreFromTrash;
        page = std::make_unique<FilesBrowserPage>(std::move(deps));
        page->resize(width, height);
        page->show();
        return *page;
    }

    // The page in a window wider by the side areas the shell puts at its left.
    FilesBrowserPage& showPageInWindow(int windowWidth, int pageWidth, int height = 800)
    {
        host = std::make_unique<QWidget>();
        host->resize(windowWidth, height);
        host->show();
        showPage(pageWidth, height);
        page->setParent(host.get());
        page->setGeometry(windowWidth - pageWidth, 0, pageWidth, height);
        page->show();
        return *page;
    }

    void selectDrive() { runTask(drives.cubit->select(QStringLiteral("d1"))); }

    QListView* rows() const { return page->findChild<QListView*>(QStringLiteral("filesRows")); }

    QStringList shownNames() const
    {
        QStringList names;
        QListView* list = rows();
        if (!list || !list->isVisible())
            return names;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names.append(list->model()->index(row, 0).data().toString());
        return names;
    }

    ~PageFixture()
    {
        page.reset();
        if (session)
            session->close();
    }
};

} // namespace korvane::test
