#pragma once

#include "services/explorer/sync_status_source.h"

namespace korvane {

class SyncStatusCubit;

// The sync status holder's states as the Explorer status service follows them: each
// new state is passed on with its mode.
class SyncStatusCubitSource final : public SyncStatusSource {
    Q_OBJECT
public:
    explicit SyncStatusCubitSource(SyncStatusCubit& status, QObject* parent = nullptr);
};

} // namespace korvane
