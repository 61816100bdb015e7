#pragma once

#include "features/docs/application/desktop_editor_launcher.h"
#include "features/docs/domain/docs_session.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace korvane {

class WopiLaunchServer;

struct DocsEditorLaunchServices {
    DesktopEditorLauncher& windows;
    // Opens a URL in the user's browser; false when that failed.
    std::function<bool(const QUrl& url)> openInBrowser;
    // Pulls the drive's changes once; started, not awaited.
    std::function<void()> refreshDrive;
    std::chrono::milliseconds launchServerLifetime = std::chrono::seconds(120);
};

// Opens the online editor for one session and follows it: a window of its own when the
// build has a web view, which loads the editor's address itself, else the browser. The
// browser is started with its address on a command line, which every user of the
// machine can read: it is only ever given a one-shot loopback page that answers this
// user's connections alone, never an address that carries the token. The drive is refreshed once per launch, when
// the editor window closes or the application comes back to the foreground, whichever
// comes first. Windows and the launch server go with this object.
class DocsEditorLaunch : public QObject {
    Q_OBJECT
public:
    enum class Outcome { window, browser, failed };

    DocsEditorLaunch(DocsEditorLaunchServices services, QString windowTitle, QObject* parent = nullptr);
    ~DocsEditorLaunch() override;

    // A window that ends without having shown (its process failed) is replaced by the
    // browser, as one that could not be opened at all.
    Outcome launch(const DocsSession& session);
    void applicationResumed();

    bool isLaunched() const { return m_launched; }
    bool isInWindow() const { return !m_windows.empty(); }
    // The running launch server, if any.
    const WopiLaunchServer* launchServer() const { return m_server.get(); }

    // The session's editor URL with "access_token" and "access_token_ttl" set, its other
    // query items kept.
    static QUrl tokenizedEditorUrl(const DocsSession& session);

Q_SIGNALS:
    void inWindowChanged(bool inWindow);
    void browserOpenFailed();

private:
    QUrl prepareUrl(const DocsSession& session);
    QUrl prepareBrowserUrl(const DocsSession& session, const WopiLaunchServer* madeForWindow);
    Outcome openInBrowser(const DocsSession& session, const WopiLaunchServer* madeForWindow);
    void keepServer(std::unique_ptr<WopiLaunchServer> server);
    void closeServer();
    void windowEnded(int id, EditorWindowEnd end, const DocsSession& session);
    void refreshOnce();

    DocsEditorLaunchServices m_services;
    QString m_windowTitle;
    std::unique_ptr<WopiLaunchServer> m_server;
    QTimer m_serverTimer;
    // Every window still open, so that none outlives the page with its token.
    std::map<int, std::unique_ptr<DesktopEditorHandle>> m_windows;
    int m_nextWindowId = 0;
    bool m_launched = false;
    bool m_refreshed = false;
    bool m_gone = false;
};

} // namespace korvane
