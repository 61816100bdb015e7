#pragma once

#include "core/common/state_holder.h"
#include "features/drives/application/workspace_preview_state.h"

#include <QCoroTask>
#include <QString>

namespace korvane {

class FilesRepository;

// The first few items of one drive's folder, for a drive card; close() it with the card.
class WorkspacePreviewCubit : public StateHolder<WorkspacePreviewState> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 6;

    explicit WorkspacePreviewCubit(FilesRepository& repository, QObject* parent = nullptr);

    QCoro::Task<> load(QString driveId, QString folderId);

private:
    FilesRepository& m_repository;
};

} // namespace korvane
