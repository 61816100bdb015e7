#pragma once

#include "core/common/lifetime_guard.h"
#include "features/files/domain/file_type_filter.h"
#include "features/shell/presentation/shell_commands.h"
#include "shared_models/blank_document_type.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

class FilesBrowserBloc;
class RootScaffold;
class ShellNavigation;
struct RootScaffoldDependencies;

// The signed-in frame's commands: registers every entry of its rail, drawer, sidebar,
// bottom bar and keyboard in one ShellCommands, and carries out the actions (folder and
// document creation, refresh, transfers, sync now, the local folder). Pages open
// through the frame, by their key. An entry whose page or service the application does
// not have is not registered, so no surface offers it.
//
// To offer a new page: give it to the frame (RootScaffoldDependencies::inlinePages, or
// a branch with a key in the route table) and add its command in registerPages().
class RootScaffoldCommands : public QObject {
    Q_OBJECT
public:
    RootScaffoldCommands(RootScaffold& scaffold, ShellNavigation& shell, const RootScaffoldDependencies& dependencies);

    const ShellCommands& commands() const { return m_commands; }

    void newFolder();
    void newDocument(BlankDocumentType type);
    void refreshCurrent();
    // A full pass of the mirror, told by a desktop notification.
    QCoro::Task<> syncNow();
    // Reads the workspace type of the stored token again: "Groupes" is offered exactly
    // when it is not "PERSONAL" (a missing claim counts as not personal).
    void refreshGroupsVisibility();

private:
    void registerActions();
    void registerPages();
    void registerCategories();
    // A page's command with its entries; each entry opens the page as its surface does
    // unless it says otherwise. Left out when the frame has no such page.
    void addPage(
        const QString& key, const QString& text, AppIconGlyph glyph, std::vector<ShellCommands::Placement> placements);
    std::function<void()> pageOpening(const QString& key, ShellSection section);
    void showCategory(const QString& key, FileTypeFilter filter);
    void withReadyBrowser(std::function<void(FilesBrowserBloc&)> action);
    QCoro::Task<> askAndCreateFolder();
    QCoro::Task<> askAndCreateDocument(BlankDocumentType type);
    QCoro::Task<> openLocalFolder();
    QCoro::Task<> readGroupsVisibility();

    RootScaffold& m_scaffold;
    ShellNavigation& m_shell;
    const RootScaffoldDependencies& m_deps;
    ShellCommands m_commands;
    LifetimeGuard m_guard;
    // A newer read of the workspace type makes an older one's answer stale.
    LifetimeGuard m_groupsReads;
    std::optional<QString> m_workspaceType;
};

} // namespace korvane
