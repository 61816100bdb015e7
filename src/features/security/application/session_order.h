#pragma once

#include "features/security/domain/active_session.h"

#include <QList>

namespace korvane {

// The display order of the sessions: this device's first, then the most recently seen
// (or opened), sessions without any time last; equal ones by id, so the order never
// depends on how the service listed them.
QList<ActiveSession> sortedSessions(QList<ActiveSession> sessions);

} // namespace korvane
