/*
 * Builds a fake service that holds one user's drive, for tests that run the application against
 * it. start() registers the fixed answers, then fills the tree and the change journal with the
 * same items, and last connects completed uploads to both. Files therefore enter through addFile,
 * whether seeded or uploaded, and the two views stay in step.
 */
#pragma once

#include "auth/token_factory.h"
#include "support/fake_delta_journal.h"
#include "support/fake_service.h"
#include "support/fake_upload_server.h"
#include "sync/fake_mirror_tree.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace korvane::test {

// Shared by the three drive routes so that their answers agree. The ids must match the user in the
// session answer and the root that the tree is built with.
inline QJsonObject personalDrive()
{
    return QJsonObject { { "id", "d-me" }, { "name", "Mon drive" }, { "type", "PERSONAL" }, { "ownerUserId", "u-1" },
        { "quotaBytes", 1'000'000'000 }, { "usedBytes", 10 }, { "rootItemId", "root-d-me" } };
}

// The service of one user with a small drive: sign-in, the drive, its tree, its change
// journal and stream, and uploads that land in the tree.
struct LoopbackDrive {
    // Declared first because the tree and the uploads are constructed from it.
    FakeService service;
    FakeMirrorTree tree { service, QStringLiteral("d-me"), QStringLiteral("root-d-me") };
    FakeDeltaJournal journal { QStringLiteral("d-me") };
    FakeUploadServer uploads { service };

    // The upload hook set at the end captures this object, so it must stay where it is once
    // started.
    bool start()
    {
        if (!service.start())
            return false;
        const QJsonArray roles { "USER" };
        // Called once for each route below, so a route repeats the same session however often it
        // is asked. Only the refresh token differs between sign-in and renewal.
        const auto session = [roles](const QString& refresh) {
            const QString token = tokenWithClaims(QJsonObject { { "sub", "u-1" }, { "tenant_tier", "PRO" } });
            return FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", refresh },
                { "token_type", "Bearer" }, { "expires_in", 900 },
                { "user", QJsonObject { { "id", "u-1" }, { "username", "jeanne" }, { "roles", roles } } } });
        };
        service.on("POST", "/api/v1/auth/login", session(QStringLiteral("rt-1")));
        service.on("POST", "/api/v1/auth/refresh", session(QStringLiteral("rt-2")));
        // App tokens are refused here, so the application has to get by without one.
        service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
        service.on("GET", "/api/v1/me/drive", FakeResponse::data(personalDrive()));
        service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { personalDrive() }));
        service.on("GET", "/api/v1/drives/d-me", FakeResponse::data(personalDrive()));
        service.on("GET", "/api/v1/drives/:driveId/sync/stream", FakeResponse::eventStream());
        service.on("GET", "/api/v1/drives/d-me/root",
            FakeResponse::data(QJsonObject { { "id", "root-d-me" }, { "driveId", "d-me" }, { "name", "Mon drive" },
                { "type", "FOLDER" }, { "createdAt", "2024-01-01T00:00:00Z" }, { "updatedAt", "2024-01-02T00:00:00Z" } }));
        // The folder goes into the tree and the journal under the same id and parent; addFile does
        // this for files only.
        tree.addFolder(QStringLiteral("f1"), QStringLiteral("root-d-me"), QStringLiteral("Documents"));
        journal.put(
            QStringLiteral("f1"), { { "name", "Documents" }, { "itemType", "FOLDER" }, { "parentId", "root-d-me" } });
        // Gives ids a0 to a23 and names note-0.txt to note-23.txt. The restart tests rely on this
        // count: they wait for note-23.txt as the last one and check all 24 after a restart.
        for (int i = 0; i < 24; ++i) {
            addFile(QStringLiteral("a%1").arg(i), QStringLiteral("f1"), QStringLiteral("note-%1.txt").arg(i),
                QByteArray("contenu ") + QByteArray::number(i));
        }
        tree.serveContentUpdates(service);
        journal.serve(service);
        // From here a completed upload becomes an ordinary file of the drive, visible in the tree
        // and in the journal.
        uploads.setStoredHook([this](const FakeUploadServer::File& file) { store(file); });
        return true;
    }

    // A file in the tree and in the change journal, as the service keeps both.
    void addFile(const QString& id, const QString& parentId, const QString& name, const QByteArray& content)
    {
        // The tree gets the content itself, the journal its size and hash, both computed from the
        // same bytes so that they cannot disagree.
        tree.addFile(id, parentId, name, content);
        journal.put(id,
            { { "name", name }, { "itemType", "FILE" }, { "parentId", parentId }, { "sizeBytes", content.size() },
                { "contentHash", FakeMirrorTree::sha256(content) } });
    }
    // What the service does with an upload it completed.
    void store(const FakeUploadServer::File& file) { addFile(file.itemId, file.parentId, file.name, file.content); }

    // How many times the service stored a file of that name.
    QHash<QString, int> storedNames() const
    {
        // Counts by name over all completed uploads: a file sent twice gives 2, and a name never
        // stored has no entry, which value() reads as 0.
        QHash<QString, int> names;
        for (const FakeUploadServer::File& file : uploads.files())
            ++names[file.name];
        return names;
    }
};

} // namespace korvane::test
