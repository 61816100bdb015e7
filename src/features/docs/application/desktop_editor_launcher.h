#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace korvane {

// Closes one editor window; closing a window already gone does nothing.
class DesktopEditorHandle {
public:
    virtual ~DesktopEditorHandle() = default;
    virtual void close() = 0;
    // Whether the window is, as last told, the one the user works in. A window of this
    // process never needs to say: going to it and back leaves the application active.
    virtual bool isActive() const { return false; }
};

// How an editor window ended: closed once shown (by the user or through its handle), or
// never shown, its window having failed after open() had answered.
enum class EditorWindowEnd { closed, neverShown };

// The editor in a window of its own, embedding a web view. Where the build has no web
// view, isSupported() answers false and the editor opens in the browser instead.
class DesktopEditorLauncher {
public:
    virtual ~DesktopEditorLauncher() = default;
    virtual bool isSupported() const = 0;
    // A window of 1180 x 820 with the title, loading the URL; onEnded runs once, on the
    // caller's thread, when it ends. None when the window could not be started at all.
    virtual std::unique_ptr<DesktopEditorHandle> open(
        std::function<void(EditorWindowEnd)> onEnded, const QString& title, const QUrl& url)
        = 0;
};

// The launcher of a build without a web view.
class BrowserOnlyEditorLauncher final : public DesktopEditorLauncher {
public:
    bool isSupported() const override { return false; }
    std::unique_ptr<DesktopEditorHandle> open(
        std::function<void(EditorWindowEnd)>, const QString&, const QUrl&) override
    {
        return nullptr;
    }
};

} // namespace korvane
