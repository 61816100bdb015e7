// The editor's web-view window, in a process of its own that the application starts for
// each window (ProcessEditorLauncher). It reads the window's title and address from its
// standard input, never from its command line, reports "shown" once the window is on
// screen, "active" and "inactive" as its window gains and loses the user's focus, and
// ends when the window closes, when asked to close, or when its input ends
// (the application gone).
#include "features/docs/application/editor_process_protocol.h"
#include "features/docs/webview/web_engine_editor_launcher.h"

#include <QApplication>
#include <QGuiApplication>
#include <QByteArray>
#include <QSet>
#include <QSocketNotifier>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Reads the application's lines without blocking the event loop.
class InputLines final {
public:
    std::function<void(const QByteArray& line)> onLine;
    std::function<void()> onEnd;

    InputLines()
        : m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readSome(); });
    }

private:
    void readSome()
    {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            m_notifier.setEnabled(false);
            if (onEnd)
                onEnd();
            return;
        }
        m_pending.append(chunk, got);
        // A request is a few kilobytes; an input that never ends a line is not one.
        if (m_pending.size() > 1024 * 1024) {
            m_notifier.setEnabled(false);
            if (onEnd)
                onEnd();
            return;
        }
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end + 1);
            m_pending.remove(0, end + 1);
            if (onLine)
                onLine(line);
        }
    }

    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char** argv)
{
    // The web view shares the widgets' graphics context; this must be said before the
    // application exists, which is why the view lives here and not in the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<korvane::WebEngineEditorLauncher> launcher;
    std::unique_ptr<korvane::DesktopEditorHandle> window;
    bool windowEnded = false;
    InputLines input;
    input.onLine = [&](const QByteArray& line) {
        if (window || windowEnded) {
            if (line == korvane::kEditorWindowCloseLine && window)
                window->close();
            return;
        }
        const std::optional<korvane::EditorWindowRequest> request = korvane::decodeEditorWindowRequest(line);
        if (!request) {
            std::fputs("korvane_docs_editor: unreadable request\n", stderr);
            QCoreApplication::exit(2);
            return;
        }
        launcher = std::make_unique<korvane::WebEngineEditorLauncher>(
            QSet<QString>(request->allowedEditorDomains.begin(), request->allowedEditorDomains.end()));
        window = launcher->open(
            [&](korvane::EditorWindowEnd) {
                windowEnded = true;
                QCoreApplication::exit(0);
            },
            request->title, request->url);
        if (!window) {
            QCoreApplication::exit(3);
            return;
        }
        std::fputs(korvane::kEditorWindowShownLine, stdout);
        std::fflush(stdout);
        // The application is another process: leaving its window for this one makes it
        // inactive as leaving it for any other program would.
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [](Qt::ApplicationState state) {
            std::fputs(state == Qt::ApplicationActive ? korvane::kEditorWindowActiveLine
                                                      : korvane::kEditorWindowInactiveLine,
                stdout);
            std::fflush(stdout);
        });
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
            std::fputs(korvane::kEditorWindowActiveLine, stdout);
            std::fflush(stdout);
        }
    };
    input.onEnd = [&] {
        if (window && !windowEnded)
            window->close();
        else
            QCoreApplication::exit(window ? 0 : 2);
    };
    return app.exec();
}
