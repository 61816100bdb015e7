#pragma once

#include "support/fake_service.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace korvane::test {

// The anonymous public-link interface for a set of links, by token:
//   GET    /api/v1/public/:token             the link's metadata ({"data": ...})
//   POST   /api/v1/public/:token/auth        {"password"}: a session token, else 401
//   GET    /api/v1/public/:token/children    the entries at `path` (root without one)
//   GET    /api/v1/public/:token/content     the file's bytes (a file link: its own; a
//                                            folder link: `path`'s)
//   GET    /api/v1/public/:token/comments    the comments of `path`
//   POST   /api/v1/public/:token/folder      {"name"}: a folder inside `path` (root without one)
//   POST   /api/v1/public/:token/upload      multipart `file`: a file inside `path`
//   PATCH  /api/v1/public/:token/rename      {"path", "newName"}
//   PATCH  /api/v1/public/:token/move        {"path", "newParentPath"}
//   DELETE /api/v1/public/:token/item        the entry at `path`
//   GET    /api/v1/public/:token/download    a ZIP-like body naming `path`
// The changes show in later listings.
// A protected link answers 401 to children, content and comments without the session
// token in "X-Public-Session-Token". Unknown tokens answer 404.
struct FakePublicLinks {
    struct Link {
        QJsonObject metadata;
        QString password; // empty: no password
        QByteArray content; // a file link's bytes
        QHash<QString, QJsonArray> children; // by path, "" for the root
        QHash<QString, QByteArray> files; // a folder link's file bytes, by path
        QJsonArray comments;
        // The content goes out without a Content-Length, in pieces.
        bool contentWithoutLength = false;
    };

    QHash<QString, Link> links;
    // The answer to an upload comes this long after the request (the entry is there at
    // once): a walk can do something else while an upload is under way.
    int uploadAnswerDelayMs = 0;
    static inline const QString sessionToken = QStringLiteral("sess-0123456789");

    void serve(FakeService& service);

    // Tokens of the standard set (standardLinks()).
    static inline const QString fileToken = QStringLiteral("FileLinkToken0001");
    static inline const QString folderToken = QStringLiteral("FolderLinkToken01");
    static inline const QString protectedToken = QStringLiteral("LockedLinkToken01");
    static inline const QString expiredToken = QStringLiteral("ExpiredLinkTok001");
    static inline const QString revokedToken = QStringLiteral("RevokedLinkTok001");
    // A file link, a folder link (folders Docs and Photos, two files, Docs holding 2024),
    // a protected file link (password "secret"), an expired and a revoked link.
    static FakePublicLinks standardLinks();
};

} // namespace korvane::test
