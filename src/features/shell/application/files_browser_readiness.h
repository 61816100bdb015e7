#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace korvane {

class FilesBrowserBloc;

enum class FilesBrowserReadiness {
    // A folder is open: actions on the current folder can go.
    Ready,
    // The browser ended on its error screen: no folder will open by itself.
    Failed,
    // No folder opened in time.
    TimedOut,
};

// Calls done once the file browser has a folder open, at once when it already has.
// Otherwise notReady runs first (the caller brings the browser on screen), then done
// follows the browser's next loaded or error state, or the timeout; a browser already
// on its error screen fails at once. Nothing is called once the context is gone.
void ensureFilesBrowserReady(FilesBrowserBloc& browser, QObject* context, std::chrono::milliseconds timeout,
    const std::function<void()>& notReady, std::function<void(FilesBrowserReadiness)> done);

} // namespace korvane
