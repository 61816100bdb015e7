#pragma once

#include "features/docs/domain/docs_session.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

namespace korvane {

class HttpClient;

// The online editor's session endpoint. Errors of the HTTP client arrive as Failures
// (mapDioExceptionToFailure); an editor address outside the allowed domains is a
// json::JsonFormatError, raised before anything could open it.
class DocsRemoteDatasource {
public:
    DocsRemoteDatasource(HttpClient& client, QSet<QString> allowedEditorDomains);

    QCoro::Task<DocsSession> openSession(QString fileId, DocsAccessLevel level);

    const QSet<QString>& allowedEditorDomains() const { return m_allowedEditorDomains; }

private:
    HttpClient& m_client;
    QSet<QString> m_allowedEditorDomains;
};

} // namespace korvane
