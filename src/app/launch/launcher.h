#pragma once

#include <QString>

class QApplication;

namespace korvane {

class FirstFrame;
class FirstFrameHandOver;
class ModuleBesideApp;

// The exit code of a start that found the application's module missing or unusable.
inline constexpr int kMissingModuleExitCode = 5;
// The application's module, beside the program, and its entry point: runs the start-up
// and the event loop on what the program painted (null when it painted nothing) and
// answers the process's exit code.
inline const QString kAppModuleFile = QStringLiteral("libkorvane_app_module.so");
inline constexpr const char* kAppModuleEntry = "korvane_app_main";
using AppModuleEntry = int (*)(FirstFrameHandOver* painted);

// The application program: paints the first screen itself when it can tell which one
// it is, then loads the rest of the application from `module` and hands over to it.
int runLauncher(QApplication& app, ModuleBesideApp& module);

// Says that the module is missing, in French, on stderr and, where windows can be shown,
// in a message box, with the painted window (if any) taken down first. Answers
// kMissingModuleExitCode.
int reportMissingModule(FirstFrame* painted, const QString& moduleFile);

} // namespace korvane
