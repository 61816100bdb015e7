#include "features/docs/application/docs_editor_launch.h"

#include "features/docs/application/loopback_peer.h"
#include "features/docs/application/wopi_launch_server.h"
#include "features/docs/domain/wopi_launch_page.h"

#include <QPointer>
#include <QUrlQuery>

namespace korvane {

DocsEditorLaunch::DocsEditorLaunch(DocsEditorLaunchServices services, QString windowTitle, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_windowTitle(std::move(windowTitle))
{
    m_serverTimer.setSingleShot(true);
    m_serverTimer.setInterval(m_services.launchServerLifetime);
    connect(&m_serverTimer, &QTimer::timeout, this, &DocsEditorLaunch::closeServer);
}

DocsEditorLaunch::~DocsEditorLaunch()
{
    m_gone = true;
    closeServer();
    // Taken out first: a window reports its closing from inside close().
    std::map<int, std::unique_ptr<DesktopEditorHandle>> windows;
    windows.swap(m_windows);
    for (auto& [id, handle] : windows)
        handle->close();
}

QUrl DocsEditorLaunch::tokenizedEditorUrl(const DocsSession& session)
{
    QUrl url = session.editorUrl;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("access_token"));
    query.removeAllQueryItems(QStringLiteral("access_token_ttl"));
    query.addQueryItem(QStringLiteral("access_token"), QString::fromLatin1(QUrl::toPercentEncoding(session.accessToken)));
    query.addQueryItem(QStringLiteral("access_token_ttl"), QString::number(session.accessTokenTtl));
    url.setQuery(query);
    return url;
}

QUrl DocsEditorLaunch::prepareUrl(const DocsSession& session)
{
    if (session.engine == DocsEngineType::collabora) {
        closeServer();
        return tokenizedEditorUrl(session);
    }
    std::unique_ptr<WopiLaunchServer> server = WopiLaunchServer::start(session);
    keepServer(std::move(server));
    return m_server ? m_server->pageUrl() : QUrl();
}

QUrl DocsEditorLaunch::prepareBrowserUrl(const DocsSession& session, const WopiLaunchServer* madeForWindow)
{
    // The page made for a window that could not be opened is still unread.
    if (madeForWindow && madeForWindow == m_server.get() && !m_server->pageServed())
        return m_server->pageUrl();
    std::unique_ptr<WopiLaunchServer> server = session.engine == DocsEngineType::collabora
        ? WopiLaunchServer::serve(buildEditorRedirectHtml(tokenizedEditorUrl(session)).toUtf8(), &isOwnUsersLoopbackPeer)
        : WopiLaunchServer::start(session);
    keepServer(std::move(server));
    return m_server ? m_server->pageUrl() : QUrl();
}

// The new page replaces the previous one, which is closed, and lives for the page's
// lifetime at most.
void DocsEditorLaunch::keepServer(std::unique_ptr<WopiLaunchServer> server)
{
    closeServer();
    if (!server)
        return;
    m_server = std::move(server);
    m_serverTimer.start();
}

DocsEditorLaunch::Outcome DocsEditorLaunch::launch(const DocsSession& session)
{
    const WopiLaunchServer* madeForWindow = nullptr;
    if (m_services.windows.isSupported()) {
        const QUrl url = prepareUrl(session);
        if (url.isEmpty())
            return Outcome::failed;
        madeForWindow = m_server.get();
        const int id = m_nextWindowId++;
        const QPointer<DocsEditorLaunch> self(this);
        std::unique_ptr<DesktopEditorHandle> handle = m_services.windows.open(
            [self, id, session](EditorWindowEnd end) {
                if (self)
                    self->windowEnded(id, end, session);
            },
            m_windowTitle, url);
        if (handle) {
            const bool wasInWindow = isInWindow();
            m_windows.emplace(id, std::move(handle));
            m_launched = true;
            m_refreshed = false;
            if (!wasInWindow)
                Q_EMIT inWindowChanged(true);
            return Outcome::window;
        }
    }
    return openInBrowser(session, madeForWindow);
}

DocsEditorLaunch::Outcome DocsEditorLaunch::openInBrowser(const DocsSession& session, const WopiLaunchServer* madeForWindow)
{
    const QUrl url = prepareBrowserUrl(session, madeForWindow);
    if (url.isEmpty())
        return Outcome::failed;
    if (!m_services.openInBrowser(url)) {
        Q_EMIT browserOpenFailed();
        return Outcome::failed;
    }
    m_launched = true;
    m_refreshed = false;
    return Outcome::browser;
}

// The application comes back to the foreground from another application only: coming
// back from its own editor window (a process of its own, so the application went
// inactive for it as for any program) is no return, and leaves the refresh for the
// window's close or a later return.
void DocsEditorLaunch::applicationResumed()
{
    if (!m_launched)
        return;
    for (const auto& [id, window] : m_windows) {
        if (window->isActive())
            return;
    }
    refreshOnce();
}

void DocsEditorLaunch::closeServer()
{
    m_serverTimer.stop();
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
}

void DocsEditorLaunch::windowEnded(int id, EditorWindowEnd end, const DocsSession& session)
{
    if (m_gone || m_windows.erase(id) == 0)
        return;
    if (m_windows.empty())
        Q_EMIT inWindowChanged(false);
    if (end == EditorWindowEnd::closed) {
        refreshOnce();
        return;
    }
    // The browser gets a launch page of its own: the window's may have been read before
    // it failed, and may be a later launch's by now.
    openInBrowser(session, nullptr);
}

void DocsEditorLaunch::refreshOnce()
{
    if (m_refreshed)
        return;
    m_refreshed = true;
    if (m_services.refreshDrive)
        m_services.refreshDrive();
}

} // namespace korvane

#include "moc_docs_editor_launch.cpp"
