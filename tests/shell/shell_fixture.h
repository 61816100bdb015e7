#pragma once

#include "desktop/system_notifier.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/shell/application/conflict_count_source.h"
#include "features/shell/application/context_rail_controller.h"
#include "features/shell/presentation/root_scaffold.h"
#include "files_browser/page_fixture.h"
#include "router/router.h"
#include "router/shell_navigation.h"

#include <QLabel>
#include <memory>

namespace korvane::test {

// A conflict count the test sets by hand.
class SettableConflictCount final : public ConflictCountSource {
public:
    int count = 0;
    int conflictCount() const override { return count; }
    void set(int value)
    {
        count = value;
        Q_EMIT conflictCountChanged(value);
    }
};

// The signed-in frame over real parts: a router whose shell has the pinned branch (a
// stand-in page) and the file browser page of drive "d1" from the page fixture, laid
// out by the root layout.
struct ShellFixture {
    PageFixture page;
    std::unique_ptr<ContextRailController> rail;
    SettableConflictCount conflicts;
    std::unique_ptr<Router> router;
    QStringList visited;
    std::chrono::milliseconds readyTimeout { 10000 };
    std::function<QCoro::Task<std::optional<QString>>()> availableUpdate;
    std::function<QCoro::Task<>()> rescanAll;
    std::function<QCoro::Task<>()> syncPass;
    std::function<QCoro::Task<std::optional<QString>>()> workspaceType;
    // More stand-in inline pages, each a label showing its key.
    QStringList extraPages;
    // Pages of the test's own making, by key.
    QHash<QString, std::function<QWidget*(RootScaffold&)>> customPages;
    SystemNotifier* notifier = nullptr;
    // The drawer's "Aide"; answers whether a browser took the address.
    std::function<bool()> openOnlineHelp;

    bool start()
    {
        if (!page.start())
            return false;
        rail = std::make_unique<ContextRailController>(page.preferences);
        return true;
    }

    FilesBrowserPageDependencies browserDependencies()
    {
        return FilesBrowserPageDependencies {
            .browser = *page.files->bloc,
            .activeDrive = *page.drives.cubit,
            .sort = page.sort,
            .viewMode = page.viewMode,
            .history = page.drives.history,
            .typeFilter = page.typeFilter,
            .clock = page.files->clock,
            .makeSelection = [this] { return std::make_unique<SelectionCubit>(page.files->deletions); },
            .makeDrivesList = [this] { return std::make_unique<DrivesListCubit>(*page.drives.repository); },
            .session = page.session.get(),
        };
    }

    RootScaffold& show(int width, int height = 760)
    {
        RouteTable table;
        ShellRoute shell;
        shell.branches.push_back(ShellBranch { QStringLiteral("/pinned"),
            [](const RouteMatch&) -> QWidget* { return new QLabel(QStringLiteral("Épinglés")); },
            QStringLiteral("offline") });
        shell.branches.push_back(ShellBranch { QStringLiteral("/"),
            [this](const RouteMatch&) -> QWidget* { return new FilesBrowserPage(browserDependencies()); },
            QStringLiteral("home") });
        shell.buildLayout = [this](ShellNavigation& navigation) -> QWidget* {
            // Stand-ins for the conflicts and settings screens, so the rail, the sidebar
            // and the drawer offer their entries.
            QHash<QString, std::function<QWidget*(RootScaffold&)>> pages {
                { QStringLiteral("conflicts"),
                    [](RootScaffold&) -> QWidget* { return new QLabel(QStringLiteral("Conflits")); } },
                { QStringLiteral("settings"),
                    [](RootScaffold&) -> QWidget* { return new QLabel(QStringLiteral("Réglages")); } }
            };
            for (const QString& key : std::as_const(extraPages))
                pages.insert(key, [key](RootScaffold&) -> QWidget* { return new QLabel(key); });
            pages.insert(customPages);
            return new RootScaffold(navigation,
                RootScaffoldDependencies {
                    .session = *page.session,
                    .activeDrive = *page.drives.cubit,
                    .typeFilter = page.typeFilter,
                    .rail = *rail,
                    .browser = [this]() -> FilesBrowserBloc& { return *page.files->bloc; },
                    .makeDrivesList = [this] { return std::make_unique<DrivesListCubit>(*page.drives.repository); },
                    .go = [this](const QString& location) { visited.append(location); },
                    .inlinePages = pages,
                    .rescanAll = rescanAll,
                    .syncPass = syncPass,
                    .workspaceType = workspaceType,
                    .availableUpdate = availableUpdate,
                    .conflicts = &conflicts,
                    .notifier = notifier,
                    .openOnlineHelp = openOnlineHelp,
                    .browserReadyTimeout = readyTimeout,
                });
        };
        table.shell = std::move(shell);
        router = std::make_unique<Router>(
            std::move(table), [](const QString&) { return std::nullopt; }, QStringLiteral("/"));
        router->view()->resize(width, height);
        router->view()->show();
        return *scaffold();
    }

    RootScaffold* scaffold() const { return router->view()->findChild<RootScaffold*>(); }

    // A visible widget of that name; one the frame has just let go may linger hidden.
    template <typename T = QWidget> T* visibleChild(const QString& name) const
    {
        for (T* child : router->view()->findChildren<T*>(name)) {
            if (child->isVisible())
                return child;
        }
        return nullptr;
    }

    ~ShellFixture() { router.reset(); }
};

} // namespace korvane::test
