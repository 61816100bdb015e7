#pragma once

#include "core/common/state_holder.h"
#include "features/docs/application/docs_session_state.h"
#include "features/files/application/item_permission_state.h"

#include <QCoroTask>

namespace korvane {

class DocsRemoteDatasource;

// The editor page's request for a session. Every open() starts over with a loading
// state, so a retry or a second ready state reaches the page as a change.
class DocsSessionCubit : public StateHolder<DocsSessionState> {
    Q_OBJECT
public:
    explicit DocsSessionCubit(DocsRemoteDatasource& datasource, QObject* parent = nullptr);

    QCoro::Task<> open(QString fileId, DocsAccessLevel level);

private:
    DocsRemoteDatasource& m_datasource;
};

// The editor's wording of the refusals a user can act on; other failures are kept.
Failure refineDocsSessionFailure(const Failure& failure);

// Edit only when the right is known and reaches edit; any other state opens at view.
bool canOpenDocsInEdit(const ItemPermissionState& permission);

} // namespace korvane
