#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// An HTTP proxy on 127.0.0.1 that only tunnels (CONNECT), for tests of the client's
// proxy path:
//
//   FakeConnectProxy proxy;
//   QVERIFY(proxy.start());
//   proxy.requireCredentials("alice", "secret");     // 407 without them
//   ScopedApplicationProxy use(proxy.proxy("alice", "secret"));
//   ... a request to https://drive.korvane.test:<service port>/ ...
//   QCOMPARE(proxy.tunnelsOpened(), 1);
//
// Every host name a CONNECT asks for is taken for 127.0.0.1 (the port is kept), so a
// FakeService is reached under FakeService::kProxiedHostName. refuseWith(403) answers
// every CONNECT with that status; stop() takes the proxy down (connections refused).
// Requests other than CONNECT are answered 405: a client must not send its requests to
// the proxy in the clear.
namespace korvane::test {

class FakeConnectProxy : public QObject {
    Q_OBJECT
public:
    explicit FakeConnectProxy(QObject* parent = nullptr);
    ~FakeConnectProxy() override;

    // Listens on 127.0.0.1 with a free port; false when that fails.
    bool start();
    // Stops listening and cuts every tunnel; the port stays unused (refused) afterwards.
    void stop();
    quint16 port() const { return m_port; }
    // The proxy for Qt, with these credentials when given.
    QNetworkProxy proxy(const QString& user = {}, const QString& password = {}) const;

    // 0 tunnels; another status refuses every CONNECT with it.
    void refuseWith(int status) { m_refusal = status; }
    // CONNECTs without these Basic credentials are answered 407.
    void requireCredentials(const QByteArray& user, const QByteArray& password);

    // Tunnels opened to their target (the 200 sent).
    int tunnelsOpened() const { return m_tunnels; }
    // The targets of every CONNECT received, as "host:port", refused ones included.
    const QList<QByteArray>& connectTargets() const { return m_targets; }
    // The Proxy-Authorization header of every CONNECT, empty when absent.
    const QList<QByteArray>& authorizations() const { return m_authorizations; }

private:
    void accept();
    void readHead(QTcpSocket* client);
    void answer(QTcpSocket* client, int status, const QByteArray& extraHeaders = {});
    void tunnel(QTcpSocket* client, const QByteArray& port, const QByteArray& early);

    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    int m_refusal = 0;
    QByteArray m_expectedAuthorization;
    int m_tunnels = 0;
    QList<QByteArray> m_targets;
    QList<QByteArray> m_authorizations;
};

// Sets Qt's application proxy for its lifetime, and restores the one before.
class ScopedApplicationProxy {
public:
    explicit ScopedApplicationProxy(const QNetworkProxy& proxy);
    ~ScopedApplicationProxy();
    ScopedApplicationProxy(const ScopedApplicationProxy&) = delete;
    ScopedApplicationProxy& operator=(const ScopedApplicationProxy&) = delete;

private:
    QNetworkProxy m_previous;
};

} // namespace korvane::test
