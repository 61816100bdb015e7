/*
 * Records editor windows instead of showing them. open() shares one Window between the list the
 * test reads and the handle its caller keeps; userCloses(), failsToShow() and the handle's close()
 * all pass through ends(), which reports the end to the caller's callback.
 */
#pragma once

#include "features/docs/application/desktop_editor_launcher.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace korvane::test {

// Editor windows that the test closes as a user would.
class FakeEditorWindows : public DesktopEditorLauncher {
public:
    struct Window {
        QString title;
        QUrl url;
        std::function<void(EditorWindowEnd)> onEnded;
        bool open = true;
        // The user works in it (its process told so).
        bool active = false;
    };

    bool supported = true;
    bool failToOpen = false;
    // Shared ownership keeps a record readable after its handle is gone, so a test can still check
    // open.
    std::vector<std::shared_ptr<Window>> windows;

    bool isSupported() const override { return supported; }
    std::unique_ptr<DesktopEditorHandle> open(
        std::function<void(EditorWindowEnd)> onEnded, const QString& title, const QUrl& url) override
    {
        if (failToOpen)
            return nullptr;
        auto window = std::make_shared<Window>(Window { title, url, std::move(onEnded) });
        windows.push_back(window);
        return std::make_unique<Handle>(window);
    }

    static void userCloses(const std::shared_ptr<Window>& window) { ends(window, EditorWindowEnd::closed); }

    // The window's process failed before anything was on screen.
    static void failsToShow(const std::shared_ptr<Window>& window) { ends(window, EditorWindowEnd::neverShown); }

    static void ends(const std::shared_ptr<Window>& window, EditorWindowEnd end)
    {
        // A window ends once. The flag is cleared before the callback runs, so a close() made from
        // inside it does nothing.
        if (!window->open)
            return;
        window->open = false;
        window->onEnded(end);
    }

private:
    struct Handle : DesktopEditorHandle {
        explicit Handle(std::shared_ptr<Window> w)
            : window(std::move(w))
        {
        }
        // Reports closed exactly as a user's closing does; telling them apart is left to the
        // handle's owner.
        void close() override { userCloses(window); }
        bool isActive() const override { return window->open && window->active; }
        std::shared_ptr<Window> window;
    };
};

} // namespace korvane::test
