#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace korvane {

class ActiveDriveCubit;
class AuthCubit;
class ConflictCountSource;
template <typename State> class StateHolder;
class ContextRailController;
class DrivesListCubit;
class FileTypeFilterController;
class FilesBrowserBloc;
class RootScaffold;
class SystemNotifier;
class TransfersPanelController;
class UploadQueueCubit;

// What the signed-in frame works with. The holders outlive the frame; the optional
// services may be absent, and the entries that need them are then left out.
struct RootScaffoldDependencies {
    AuthCubit& session;
    ActiveDriveCubit& activeDrive;
    FileTypeFilterController& typeFilter;
    ContextRailController& rail;
    // The application-wide file browser, made on first use.
    std::function<FilesBrowserBloc&()> browser;
    // A new drives list for the sidebar; it goes with the sidebar.
    std::function<std::unique_ptr<DrivesListCubit>()> makeDrivesList;
    // Goes to a location outside the shell (the settings page, the personal drive).
    std::function<void(const QString&)> go;
    // Pages shown in the content area in place of the branch, by sidebar or rail key
    // ("workspaces", "settings", "e2ee", "conflicts", ...). A sidebar entry whose key
    // has no page, and whose screen does not exist otherwise, is not listed.
    QHash<QString, std::function<QWidget*(RootScaffold&)>> inlinePages;
    // The sync folder in the file manager; answers false when it could not be opened.
    std::function<QCoro::Task<bool>()> openLocalFolder;
    // A full pass of the local mirror; without it there is no "Synchroniser maintenant".
    std::function<QCoro::Task<>()> rescanAll;
    // One immediate cycle of the sync status holder, asked before the rescan; its
    // failure is not the user's concern, the rescan still runs.
    std::function<QCoro::Task<>()> syncPass;
    // The workspace type of the stored access token ("PERSONAL", ...).
    std::function<QCoro::Task<std::optional<QString>>()> workspaceType;
    // The throttled update check: the version of a newer release, or none. Without it
    // the frame checks nothing.
    std::function<QCoro::Task<std::optional<QString>>()> availableUpdate;
    ConflictCountSource* conflicts = nullptr;
    // The drawer's count on "Notifications"; none without it.
    StateHolder<int>* notificationsCount = nullptr;
    SystemNotifier* notifier = nullptr;
    // With both, the floating transfers panel over the frame and the rail's entry.
    UploadQueueCubit* uploads = nullptr;
    TransfersPanelController* transfers = nullptr;
    // The context rail's storage gauge; none without it.
    std::function<QWidget*(QWidget*)> makeStorageGauge;
    // Opens the online help in the browser; false when the browser could not be started.
    // Without it the drawer has no "Aide".
    std::function<bool()> openOnlineHelp;
    // How long the folder and document actions wait for the browser to open a folder.
    std::chrono::milliseconds browserReadyTimeout { 10000 };
};

} // namespace korvane
