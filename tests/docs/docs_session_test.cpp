/*
 * Tests how an editor session is asked for, checked and reported to the user. Pure functions are
 * run directly against table data: the domain list, the address check, the parsing of an answer,
 * the rewording of failures and the choice of the edit level. Tests that need the network start a
 * DocsFixture, put an answer in its table under a file id, then run the data source or the cubit
 * to its end with runTask. The address, parsing and network tests share one domain set, so a host
 * refused by the address check is refused in an answer too.
 */
#include "core/common/json_reader.h"
#include "features/docs/application/docs_session_cubit.h"
#include "features/docs/data/docs_remote_datasource.h"
#include "features/docs/domain/docs_session.h"
#include "services/network/http_client.h"
#include "support/fake_docs_sessions.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

// Test table cells go through Qt's meta type system, which is what lets these types be used as
// columns below. The macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(korvane::DocsEngineType)
Q_DECLARE_METATYPE(korvane::ItemPermissionState)

namespace {

// Holds docs.example.org and also the built-in base domain, which allowedDocsEditorDomains adds to
// whatever it is given. That is why office.korvane.com passes below.
const QSet<QString> kDomains = allowedDocsEditorDomains(QStringLiteral("docs.example.org"));

// A client and the data source on a fresh fake service.
struct DocsFixture {
    // Members are destroyed in reverse order: the data source goes before the client it was built
    // on, and both go before the service they talk to.
    FakeService service { FakeService::Tls };
    FakeDocsSessions sessions;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<DocsRemoteDatasource> remote;

    // On failure the client and the data source stay null, so a test must check the result before
    // it uses `remote`.
    bool start()
    {
        if (!service.start())
            return false;
        sessions.serve(service);
        HttpClientOptions options;
        // The address is read only after the service has started, and the client takes the TLS
        // settings that go with the fake service.
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<DocsRemoteDatasource>(*client, kDomains);
        return true;
    }
};

} // namespace

// The editor session: which editor addresses may open, how the answer is read, and what
// the user is told when the service refuses.
class DocsSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void allowedDomainsFromTheBuildSetting()
    {
        // Entries are split at commas, trimmed and put in lower case, and blank ones are dropped:
        // this text has three commas' worth of noise but yields two names, to which the base
        // domain is added.
        const QSet<QString> domains = allowedDocsEditorDomains(QStringLiteral("  Docs.Example.ORG , , EDIT.Other.net "));
        QCOMPARE(domains,
            (QSet<QString> { QString::fromUtf16(kDocsEditorBaseDomain), QStringLiteral("docs.example.org"),
                QStringLiteral("edit.other.net") }));
        // With no setting the base domain is still there, so the set is not empty.
        QCOMPARE(allowedDocsEditorDomains(QString()), QSet<QString> { QString::fromUtf16(kDocsEditorBaseDomain) });
    }

    void editorAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed domain") << "https://docs.example.org/editor?x=1" << true;
        QTest::newRow("capitals") << "HTTPS://DOCS.Example.org/e" << true;
        // A host matches when it equals an allowed domain or ends with a dot followed by it,
        // whatever the number of labels in front.
        QTest::newRow("subdomain at depth") << "https://a.b.docs.example.org/e" << true;
        QTest::newRow("base domain") << "https://office.korvane.com/e" << true;
        QTest::newRow("with a port") << "https://docs.example.org:8443/e" << true;
        // What stands before the @ is user information; the host of this address is evil.net.
        QTest::newRow("user part naming the domain") << "https://docs.example.org@evil.net/e" << false;
        // The final dot is part of the host, so "docs.example.org." neither equals the domain nor
        // ends with it.
        QTest::newRow("trailing dot") << "https://docs.example.org./e" << false;
        // A plain suffix test would accept this one: the text ends with docs.example.org, but no
        // dot comes before it.
        QTest::newRow("suffix without dot") << "https://evildocs.example.org/e" << false;
        QTest::newRow("domain as a label") << "https://docs.example.org.evil.net/e" << false;
        QTest::newRow("plain http") << "http://docs.example.org/e" << false;
        QTest::newRow("other scheme") << "wss://docs.example.org/e" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no host") << "https:///e" << false;
    }

    void editorAddresses()
    {
        QFETCH(QString, url);
        // QUrl puts the scheme and host in lower case while parsing, which lets the row in
        // capitals match a set of lower-case names.
        QTEST(isAllowedDocsEditorUrl(QUrl(url, QUrl::TolerantMode), kDomains), "allowed");
    }

    void sessionFields_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<DocsEngineType>("engine");
        QTest::addColumn<qint64>("ttl");
        const QString url = QStringLiteral("https://docs.example.org/e");
        QTest::newRow("onlyoffice") << FakeDocsSessions::session(url, "ONLYOFFICE", "t", 60)
                                    << DocsEngineType::onlyoffice << qint64(60);
        QTest::newRow("collabora in lower case") << FakeDocsSessions::session(url, "collabora", "t", 60)
                                                 << DocsEngineType::collabora << qint64(60);
        // An engine name that isn't known does not refuse the session; it is read as `unknown`.
        QTest::newRow("other engine") << FakeDocsSessions::session(url, "WORDPAD", "t", 60)
                                      << DocsEngineType::unknown << qint64(60);
        // The lifetime is cut to whole seconds, not rounded: 99.9 gives 99, so a token is not
        // taken to last longer than announced.
        QJsonObject fractional = FakeDocsSessions::session(url, "ONLYOFFICE");
        fractional.insert(QStringLiteral("accessTokenTtl"), 99.9);
        QTest::newRow("fractional lifetime") << fractional << DocsEngineType::onlyoffice << qint64(99);
        // The address alone is enough for a session. A missing engine reads as `unknown` and a
        // missing lifetime as 0.
        QTest::newRow("only the address") << QJsonObject { { QStringLiteral("editorUrl"), url } }
                                          << DocsEngineType::unknown << qint64(0);
    }

    void sessionFields()
    {
        QFETCH(QJsonObject, json);
        const DocsSession session = DocsSession::fromJson(json, kDomains);
        QTEST(session.engine, "engine");
        QTEST(session.accessTokenTtl, "ttl");
        // The rows share one address, so it is compared with a constant instead of a column.
        QCOMPARE(session.editorUrl, QUrl(QStringLiteral("https://docs.example.org/e")));
    }

    // The refusal names the domains to add, never the token or the address's query.
    void refusedAddressExplainsWithoutSecrets()
    {
        // Two different secrets are planted, one in the address's query and one as the session's
        // token, so that the checks below can tell which of them leaked.
        const QJsonObject json = FakeDocsSessions::session(
            QStringLiteral("http://evil.net/wopi?access_token=fuite"), QStringLiteral("ONLYOFFICE"), "jeton-secret");
        try {
            DocsSession::fromJson(json, kDomains);
            QFAIL("an address outside the allowed domains was accepted");
        } catch (const json::JsonFormatError& error) {
            const QString message = error.message();
            // The closing quote straight after /wopi shows that the query was cut off before the
            // address was quoted.
            QVERIFY(message.startsWith(QStringLiteral("editorUrl invalide ou domaine non autorise : \"http://evil.net/wopi\"")));
            // A QSet has no stable order, so the message must list the names in a fixed one for
            // this text to match.
            QVERIFY(message.contains(QStringLiteral("Domaines acceptes (HTTPS) : docs.example.org, korvane.com")));
            QVERIFY(message.contains(QStringLiteral("DOCS_EDITOR_HOSTS")));
            QVERIFY(!message.contains(QStringLiteral("fuite")));
            QVERIFY(!message.contains(QStringLiteral("jeton-secret")));
        }
    }

    void sessionsCompareWithoutTheirToken()
    {
        const QString url = QStringLiteral("https://docs.example.org/e");
        // The first two sessions differ only in their token and must be equal. The third has the
        // first one's token but a lifetime of 6 instead of 5, and must differ.
        const DocsSession a = DocsSession::fromJson(FakeDocsSessions::session(url, "ONLYOFFICE", "a", 5), kDomains);
        const DocsSession b = DocsSession::fromJson(FakeDocsSessions::session(url, "ONLYOFFICE", "b", 5), kDomains);
        const DocsSession c = DocsSession::fromJson(FakeDocsSessions::session(url, "ONLYOFFICE", "a", 6), kDomains);
        QCOMPARE(a, b);
        QVERIFY(!(a == c));
    }

    // Wrapped in "data" or not, the answer gives the same session; the level goes in the
    // query, with no body.
    void openSessionOverTheService()
    {
        DocsFixture f;
        QVERIFY(f.start());
        const QJsonObject session = FakeDocsSessions::session(
            QStringLiteral("https://docs.example.org/e?doc=1"), QStringLiteral("ONLYOFFICE"), "jeton", 120);
        // The space in this id is there to test the path's encoding. The flag chooses the form of
        // the answer: false wraps it in "data", true sends it bare.
        f.sessions.files.insert(QStringLiteral("f 1"), { session, false });
        f.sessions.files.insert(QStringLiteral("f2"), { session, true });

        const DocsSession wrapped = runTask(f.remote->openSession(QStringLiteral("f 1"), DocsAccessLevel::edit));
        const DocsSession bare = runTask(f.remote->openSession(QStringLiteral("f2"), DocsAccessLevel::view));
        QCOMPARE(wrapped, bare);
        // Equality leaves the token out, so the comparison above says nothing about it and it
        // needs its own check.
        QCOMPARE(wrapped.accessToken, QStringLiteral("jeton"));
        QCOMPARE(wrapped.engine, DocsEngineType::onlyoffice);

        // Both calls match this one pattern, and they are read back in the order they were sent:
        // the edit request first, then the view request.
        const QList<RecordedRequest> sent = f.service.requestsTo("POST", "/api/v1/files/:id/docs/session");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).rawPath, QByteArray("/api/v1/files/f%201/docs/session"));
        QCOMPARE(sent.at(0).queryItem(QStringLiteral("level")), QStringLiteral("EDIT"));
        QCOMPARE(sent.at(1).queryItem(QStringLiteral("level")), QStringLiteral("VIEW"));
        QVERIFY(sent.at(0).body.isEmpty());
    }

    void holderStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("editorUrl");
        QTest::addColumn<int>("kind");
        // Holds only the start of the expected message, since the wording for a refused address
        // goes on with the accepted domains.
        QTest::addColumn<QString>("message");
        const QString good = QStringLiteral("https://docs.example.org/e");
        QTest::newRow("forbidden") << 403 << good << int(FailureKind::Forbidden)
                                   << "Vous n'avez pas le droit d'ouvrir ce document à ce niveau. Demandez au "
                                      "propriétaire un accès en modification.";
        QTest::newRow("gone") << 410 << good << int(FailureKind::Gone)
                              << "Le contenu de ce document n'est plus disponible sur le serveur.";
        // A 401 has no kind of its own here: it ends as Unknown, and only the message tells the
        // user that the session has expired.
        QTest::newRow("expired session") << 401 << good << int(FailureKind::Unknown)
                                         << "Votre session a expiré. Réessayez pour rouvrir une session d'édition.";
        QTest::newRow("server error keeps its wording") << 503 << good << int(FailureKind::Server) << "refus";
        // This row fails on its address and not on an HTTP status: the message is the one raised
        // when the answer is parsed.
        QTest::newRow("unlisted editor host") << 0 << QStringLiteral("https://evil.net/e") << int(FailureKind::Unknown)
                                              << "editorUrl invalide ou domaine non autorise : \"https://evil.net/e\"";
    }

    // The holder goes through loading to an error with the editor's wording; a retry
    // that succeeds reaches the ready state.
    void holderStates()
    {
        QFETCH(int, status);
        QFETCH(QString, editorUrl);
        QFETCH(int, kind);
        QFETCH(QString, message);
        DocsFixture f;
        QVERIFY(f.start());
        f.sessions.files.insert(
            QStringLiteral("f"), { FakeDocsSessions::session(editorUrl, QStringLiteral("ONLYOFFICE")), false, status });
        DocsSessionCubit cubit(*f.remote);
        QList<int> seen;
        // Records the index of the state at each signal: 1 is loading, 2 is ready and 3 is the
        // error. Reordering the alternatives of the state type would change these numbers.
        connect(&cubit, &DocsSessionCubit::stateChanged, &cubit, [&] { seen.append(int(cubit.state().index())); });

        runTask(cubit.open(QStringLiteral("f"), DocsAccessLevel::edit));
        QCOMPARE(seen, (QList<int> { 1, 3 }));
        const auto* error = cubit.as<DocsSessionError>();
        QVERIFY(error);
        QCOMPARE(int(error->failure.kind()), kind);
        QVERIFY2(error->failure.message().startsWith(message), qPrintable(error->failure.message()));
        QVERIFY(!error->failure.message().contains(QStringLiteral("jeton-secret")));

        // Replaces the answer for the same file id, so the same cubit now succeeds where it
        // failed. The list keeps growing: 1, 3 from the first attempt, then 1, 2 from the retry.
        f.sessions.files[QStringLiteral("f")] = { FakeDocsSessions::session(
            QStringLiteral("https://docs.example.org/ok"), QStringLiteral("COLLABORA")) };
        runTask(cubit.open(QStringLiteral("f"), DocsAccessLevel::edit));
        QCOMPARE(seen, (QList<int> { 1, 3, 1, 2 }));
        // The pointer is used without a check because the comparison above ends the test unless
        // the last state is the ready one.
        QCOMPARE(cubit.as<DocsSessionReady>()->session.engine, DocsEngineType::collabora);
    }

    void refinedFailuresKeepTheirTrace()
    {
        const FailureDetails details { nullptr, QStringLiteral("corr-7") };
        // Refining replaces the message alone: the kind and the correlation id must survive, or
        // the failure could no longer be traced to its request.
        const Failure refined = refineDocsSessionFailure(PolicyBlockedFailure(QStringLiteral("dlp"), "DLP", details));
        QCOMPARE(refined.kind(), FailureKind::PolicyBlocked);
        QCOMPARE(refined.message(),
            QStringLiteral("Ce document est bloqué par une politique de sécurité (quarantaine antivirus ou DLP)."));
        QCOMPARE(refined.correlationId(), std::optional<QString>(QStringLiteral("corr-7")));
        QCOMPARE(refined.code(), std::nullopt);
        // A failure that has no special wording for the editor comes back equal to what went in.
        const NotFoundFailure missing(QStringLiteral("absent"), details);
        QCOMPARE(refineDocsSessionFailure(missing), Failure(missing));
    }

    void editLevel_data()
    {
        QTest::addColumn<ItemPermissionState>("state");
        QTest::addColumn<bool>("edit");
        // Builds a loaded state where only the permission matters; the two other fields stay
        // empty.
        const auto loaded = [](std::optional<SharePermission> p) { return ItemPermissionLoaded { p, {}, {} }; };
        QTest::newRow("view") << ItemPermissionState(loaded(SharePermission::view)) << false;
        QTest::newRow("comment") << ItemPermissionState(loaded(SharePermission::comment)) << false;
        QTest::newRow("edit") << ItemPermissionState(loaded(SharePermission::edit)) << true;
        QTest::newRow("manage") << ItemPermissionState(loaded(SharePermission::manage)) << true;
        // A lookup that found no right, one that failed and one that never ran all give false:
        // editing needs a known edit or manage right.
        QTest::newRow("no right") << ItemPermissionState(loaded(std::nullopt)) << false;
        QTest::newRow("lookup failed") << ItemPermissionState(ItemPermissionError { UnknownFailure(QStringLiteral("x")) })
                                       << false;
        QTest::newRow("never resolved") << ItemPermissionState(ItemPermissionInitial {}) << false;
    }

    void editLevel()
    {
        QFETCH(ItemPermissionState, state);
        QTEST(canOpenDocsInEdit(state), "edit");
    }
};

// The include after this line is needed because a class with Q_OBJECT is declared in a source
// file, not in a header.
KORVANE_TEST(DocsSessionTest)
#include "docs_session_test.moc"
