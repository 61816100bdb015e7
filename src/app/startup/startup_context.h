#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

namespace korvane {

// What the start-up steps hand to each other. Owned by main() for the whole process.
struct StartupContext {
    // The command line without the program path.
    QStringList args;
    // Step 5: the window starts hidden for a silent or pop-up launch intent.
    bool startHidden = false;
    // The top-level window that shows the application view.
    std::unique_ptr<QWidget> window;
};

// How start-up ended for main().
enum class StartupOutcome {
    Running, // the application view is up; the event loop runs the process
    ExitProcess, // a short-lived launch (cleanup, forwarded command line): exit with code 0
};

} // namespace korvane
