#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace korvane {

class FilesBrowserBloc;
class ItemPermissionCubit;

// Whether the signed-in user may create in the folder the browser shows (edit right or
// more on it): the new folder and new document actions and the imports are offered only
// then. The right is asked again each time another folder opens; until it is known the
// last answer stands (true at first). A refusal to tell (403) or no right at all means
// no; any other failure leaves creating to the service, which refuses what it must.
class FolderCreateRight : public StateHolder<bool> {
    Q_OBJECT
public:
    FolderCreateRight(FilesBrowserBloc& browser, std::function<std::unique_ptr<ItemPermissionCubit>()> makePermission,
        QObject* parent = nullptr);

    bool mayCreate() const { return state(); }

private:
    void follow();
    QCoro::Task<> resolve(QString driveId, QString folderId);

    FilesBrowserBloc& m_browser;
    std::function<std::unique_ptr<ItemPermissionCubit>()> m_makePermission;
    // The folder whose right is held or being asked, as drive and item ids.
    std::optional<std::pair<QString, QString>> m_folder;
    LifetimeGuard m_resolving;
};

} // namespace korvane
