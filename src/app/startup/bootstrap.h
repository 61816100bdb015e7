#pragma once

#include "app/startup/startup_context.h"

#include <QCoroTask>

namespace korvane {

// The start-up sequence: from the command line to either a short-lived process or the
// running instance with its window and view. Each step runs after the previous one has
// finished; a step that throws ends the sequence there (main() reports the error).
QCoro::Task<StartupOutcome> bootstrap(StartupContext* context);

} // namespace korvane
