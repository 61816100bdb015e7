/*
 * Opens a browser view as a top-level window that deletes itself on closing and reports its end
 * through a callback. keepsInWindow decides which addresses load in place, and a clicked web link
 * to any other goes to the desktop's browser. The caller gets a handle that can ask the window to
 * close but does not own it.
 */
#include "features/docs/webview/web_engine_editor_launcher.h"

#include "features/docs/domain/docs_session.h"

#include <QDesktopServices>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace korvane {

namespace {

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || scheme == u"http";
}

// A page for a window the editor asks for (a link with a target): its first address
// goes to the browser, and the page goes.
class EditorPopupRedirect final : public QWebEnginePage {
public:
    explicit EditorPopupRedirect(QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (isWebAddress(url))
            QDesktopServices::openUrl(url);
        // Deferred because the page is still inside its own callback. Its parent is the opening
        // page, which frees it if no address ever comes.
        deleteLater();
        return false;
    }
};

class EditorWebPage final : public QWebEnginePage {
public:
    EditorWebPage(QWebEngineProfile* profile, QUrl launchUrl, QSet<QString> allowedDomains, QObject* parent)
        : QWebEnginePage(profile, parent)
        , m_launchUrl(std::move(launchUrl))
        , m_allowedDomains(std::move(allowedDomains))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        Q_UNUSED(isMainFrame);
        if (WebEngineEditorLauncher::keepsInWindow(url, m_launchUrl, m_allowedDomains))
            return true;
        // From this page only a clicked link reaches the browser; a script's redirect or a form
        // post to a foreign address is dropped, as is a clicked link with another scheme such as
        // mailto.
        if (type == NavigationTypeLinkClicked && isWebAddress(url))
            QDesktopServices::openUrl(url);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return new EditorPopupRedirect(profile(), this); }

private:
    QUrl m_launchUrl;
    QSet<QString> m_allowedDomains;
};

// The window owns its profile, which must outlive the page.
class EditorWindow final : public QWebEngineView {
public:
    EditorWindow(const QUrl& launchUrl, const QSet<QString>& allowedDomains)
        : m_profile(new QWebEngineProfile(this))
        , m_page(new EditorWebPage(m_profile, launchUrl, allowedDomains, this))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setPage(m_page);
        // The editor's own close action ends the window as its title bar's would.
        connect(m_page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    }

    ~EditorWindow() override
    {
        // Children would otherwise be deleted in the order they were added, the profile first,
        // while Qt requires a page to go before its profile.
        delete m_page;
        delete m_profile;
    }

private:
    QWebEngineProfile* m_profile;
    QWebEnginePage* m_page;
};

class EditorWindowHandle final : public DesktopEditorHandle {
public:
    explicit EditorWindowHandle(QWebEngineView* window)
        : m_window(window)
    {
    }
    void close() override
    {
        if (m_window)
            m_window->close();
    }

private:
    // Turns null once the window is gone, so a late close() does nothing.
    QPointer<QWebEngineView> m_window;
};

} // namespace

WebEngineEditorLauncher::WebEngineEditorLauncher(QSet<QString> allowedEditorDomains)
    : m_allowedEditorDomains(std::move(allowedEditorDomains))
{
}

bool WebEngineEditorLauncher::keepsInWindow(
    const QUrl& target, const QUrl& launchUrl, const QSet<QString>& allowedEditorDomains)
{
    if (target.scheme() == u"about" && (target.path() == u"blank" || target.path() == u"srcdoc"))
        return true;
    // A port that is not written reads as -1, so it differs from the same default port spelled
    // out. After a launch on port 4000, the same host on port 4001 fails here and must pass the
    // domain check.
    if (target.scheme() == launchUrl.scheme() && target.host() == launchUrl.host() && target.port() == launchUrl.port())
        return true;
    return isAllowedDocsEditorUrl(target, allowedEditorDomains);
}

std::unique_ptr<DesktopEditorHandle> WebEngineEditorLauncher::open(
    std::function<void(EditorWindowEnd)> onEnded, const QString& title, const QUrl& url)
{
    auto* window = new EditorWindow(url, m_allowedEditorDomains);
    window->setWindowTitle(title);
    window->resize(1180, 820);
    // The signal comes after the window's own destructor has run, so page and profile are already
    // gone when the callback is told.
    QObject::connect(window, &QObject::destroyed, [onEnded = std::move(onEnded)] {
        if (onEnded)
            onEnded(EditorWindowEnd::closed);
    });
    window->load(url);
    window->show();
    return std::make_unique<EditorWindowHandle>(window);
}

} // namespace korvane
