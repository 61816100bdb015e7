#pragma once

#include "features/preview/domain/preview_kind.h"

#include <QCoroTask>
#include <QList>

namespace korvane {

// The connection types the platform's network information reports now; empty when
// it knows nothing. The backend is loaded once for the process.
QCoro::Task<QList<ConnectionType>> currentConnectionTypes();

} // namespace korvane
