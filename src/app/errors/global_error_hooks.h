#pragma once

#include <QString>
#include <QStringView>
#include <exception>

namespace korvane {

// The line written to the debug log before a framework error is handed on.
inline constexpr char16_t frameworkErrorPrefix[] = u"Erreur du framework interceptee : ";

// Installs the process-wide message handler: every critical or fatal message of the
// framework is first written to the debug log with frameworkErrorPrefix, then passed to
// the handler that was installed before. Installing twice does not chain twice.
void installGlobalErrorHooks();
// Puts the previous handler back (tests and shut-down).
void uninstallGlobalErrorHooks();

// Reports an error that no caller observed (a detached task, a failed region) through
// the framework's error reporting, so that it reaches the hook above. The process goes on.
void reportUncaughtError(std::exception_ptr error, QStringView context);

// The text an uncaught error is reported with.
QString describeError(std::exception_ptr error);

} // namespace korvane
