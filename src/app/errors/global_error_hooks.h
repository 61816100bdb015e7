#pragma once

namespace korvane {

// The line written to the debug log before a framework error is handed on.
inline constexpr char16_t frameworkErrorPrefix[] = u"Erreur du framework interceptee : ";

// Installs the process-wide message handler: every critical or fatal message of the
// framework is first written to the debug log with frameworkErrorPrefix, then passed to
// the handler that was installed before. Installing twice does not chain twice.
void installGlobalErrorHooks();
// Puts the previous handler back (tests and shut-down).
void uninstallGlobalErrorHooks();

} // namespace korvane
