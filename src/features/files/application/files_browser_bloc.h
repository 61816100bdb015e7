#pragma once

#include "core/common/state_holder.h"
#include "features/files/application/files_browser_event.h"
#include "features/files/application/files_browser_navigation.h"
#include "features/files/application/files_browser_state.h"
#include "features/files/application/files_item_actions.h"
#include "features/files/application/undoable_action.h"
#include "features/files/domain/deletion_event.h"

#include <QCoroTask>
#include <QString>

namespace korvane {

class DeletionBroadcaster;
class FilesRepository;
class LocalDriveRepository;
class NavigationHistoryCubit;

// The file browser's state holder: what the pages talk to. It publishes the one state
// of the browser and hands each event to the job it belongs to: FilesBrowserNavigation
// (which folder is shown) or FilesItemActions (what is done to its items).
//
// Each event's handler starts as it arrives and handlers may overlap; navigations
// supersede each other, as FilesBrowserNavigation says.
//
// The notification signals are one-way streams without replay: a listener sees
// only what is published after it connected, and nothing is published once closed.
class FilesBrowserBloc : public StateHolder<FilesBrowserState> {
    Q_OBJECT
public:
    // How many children one background page asks the service for.
    static constexpr int kRefreshPageSize = 200;
    // How many ids one batch delete request carries.
    static constexpr int kDeleteChunkSize = 100;
    // Appended to the whole name of a duplicate.
    static inline const QString kCopySuffix = QStringLiteral(" (copie)");

    // "budget.xlsx" gives "budget.xlsx (copie)": the suffix goes after the whole name,
    // extension included, for files and folders alike.
    static QString duplicateName(const DriveItem& item);

    FilesBrowserBloc(FilesRepository& files, LocalDriveRepository& local, NavigationHistoryCubit& history,
        DeletionBroadcaster& deletions, QObject* parent = nullptr);
    ~FilesBrowserBloc() override;

    void add(const FilesBrowserEvent& event);
    // The drive of the newest OpenRoot, loaded or not; empty before the first.
    const QString& requestedDriveId() const { return m_navigation.requestedDriveId(); }

    // Stops following the open folder; later results of running handlers are dropped.
    void close() override;

Q_SIGNALS:
    void undoableDeletions(const QList<korvane::DriveItem>& items);
    void undoableActions(const korvane::UndoableAction& action);
    void actionErrors(const korvane::Failure& failure);
    void documentCreated(const korvane::DriveItem& item);
    void folderCreated(const korvane::DriveItem& item);

private:
    // The two jobs publish the browser's state through it.
    friend class FilesBrowserNavigation;
    friend class FilesItemActions;

    void start(QCoro::Task<> handler, const char* what);
    void onDeletion(const DeletionEvent& event);

    FilesBrowserNavigation m_navigation;
    FilesItemActions m_actions;
};

} // namespace korvane
