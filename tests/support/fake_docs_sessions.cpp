/*
 * Serves editor sessions by looking up the requested file id in `files` when each request arrives,
 * so entries may be changed after serve(). The handler holds a pointer to this object, which must
 * stay alive and in place meanwhile.
 */
#include "support/fake_docs_sessions.h"

namespace korvane::test {

void FakeDocsSessions::serve(FakeService& service)
{
    service.on("POST", QStringLiteral("/api/v1/files/:id/docs/session"), [this](const RecordedRequest& request) {
        const auto found = files.constFind(request.params.value(QStringLiteral("id")));
        if (found == files.constEnd())
            return FakeResponse::error(404, QStringLiteral("Fichier introuvable"));
        // A scripted failure wins over the session; the default 0 falls through to it.
        if (found->failureStatus >= 400)
            return FakeResponse::error(found->failureStatus, QStringLiteral("refus"));
        return found->unwrapped ? FakeResponse::json(200, found->session) : FakeResponse::data(found->session);
    });
}

QJsonObject FakeDocsSessions::session(const QString& editorUrl, const QString& engine, const QString& token, qint64 ttl)
{
    return QJsonObject { { QStringLiteral("editorUrl"), editorUrl }, { QStringLiteral("accessToken"), token },
        { QStringLiteral("accessTokenTtl"), ttl }, { QStringLiteral("engine"), engine } };
}

} // namespace korvane::test
