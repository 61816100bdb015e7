#pragma once

#include "features/docs/domain/docs_session.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace korvane {

// The one-shot page that hands the access token to the editor by a form POST: served on
// 127.0.0.1 only, at a path of 32 hex characters from the system's secure random source,
// only once, and only to a connection of the user running the application (the page's
// address may have gone through a command line, which every local user can read; a
// request from another user gets 404 and leaves the page in place). "/favicon.ico" gets
// 204, anything else 404. A request whose head grows beyond kMaxRequestBytes is dropped
// unanswered. Every answer closes its connection.
class WopiLaunchServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;

    // Whether a connection may be given the page.
    using PeerCheck = std::function<bool(const QTcpSocket& socket)>;

    // A listening server with its page; none when no port could be bound.
    static std::unique_ptr<WopiLaunchServer> start(const DocsSession& session);
    // A listening server of any one-shot page, for the connections the check lets in.
    static std::unique_ptr<WopiLaunchServer> serve(QByteArray page, PeerCheck peerCheck);
    ~WopiLaunchServer() override;

    // "http://127.0.0.1:<port>/<path>".
    QUrl pageUrl() const { return m_pageUrl; }
    bool isListening() const;
    bool pageServed() const { return m_served; }
    // Stops listening and drops open connections at once; safe to call twice.
    void close();

private:
    WopiLaunchServer(QByteArray page, PeerCheck peerCheck);
    bool listen();
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& path);

    QByteArray m_page;
    PeerCheck m_peerCheck;
    QString m_path;
    QUrl m_pageUrl;
    QTcpServer* m_server;
    bool m_served = false;
};

} // namespace korvane
