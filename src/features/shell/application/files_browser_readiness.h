#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace korvane {

class FilesBrowserBloc;

// Calls done(true) once the file browser has a folder open, at once when it already has.
// Otherwise notReady runs first (the caller brings the browser on screen), then done
// follows the browser's first later loaded state: true when it comes, false when the
// timeout passes first or the browser goes. A browser on its error screen may still load
// within the wait (the user retries), so only a loaded state ends it early. Nothing is
// called once the context is gone.
void ensureFilesBrowserReady(FilesBrowserBloc& browser, QObject* context, std::chrono::milliseconds timeout,
    const std::function<void()>& notReady, std::function<void(bool ready)> done);

} // namespace korvane
