#pragma once

#include "support/fake_service.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

namespace korvane::test {

// The online editor's session endpoint for a set of files, by file id:
//   POST /api/v1/files/:id/docs/session?level=EDIT|VIEW
// answers the file's session ({"data": session}, or the bare object when `unwrapped`),
// or the file's scripted failure; unknown files answer 404.
struct FakeDocsSessions {
    struct File {
        QJsonObject session;
        bool unwrapped = false;
        // A status of 400 or more answers FakeResponse::error(status, "refus") instead.
        int failureStatus = 0;
    };

    QHash<QString, File> files;

    void serve(FakeService& service);

    // A session answer on the given editor address.
    static QJsonObject session(const QString& editorUrl, const QString& engine,
        const QString& token = QStringLiteral("jeton-secret"), qint64 ttl = 3600000);
};

} // namespace korvane::test
