#pragma once

#include <QString>
#include <QStringView>
#include <exception>

namespace korvane {

// Reports an error that no caller observed (a detached task, a failed region) as a
// critical message of "korvane.app", so that the process-wide error hooks see it. The
// process goes on.
void reportUncaughtError(std::exception_ptr error, QStringView context);

// The text an uncaught error is reported with.
QString describeError(std::exception_ptr error);

} // namespace korvane
