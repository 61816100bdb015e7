#include "support/fake_public_links.h"

namespace korvane::test {

namespace {

bool unlocked(const FakePublicLinks::Link& link, const RecordedRequest& request)
{
    return link.password.isEmpty()
        || request.header("x-public-session-token") == FakePublicLinks::sessionToken.toUtf8();
}

QJsonObject entryJson(const QString& name, bool folder, qint64 size = -1, const QString& mime = {})
{
    QJsonObject entry { { "name", name }, { "type", folder ? "folder" : "file" } };
    if (size >= 0)
        entry.insert("sizeBytes", size);
    if (!mime.isEmpty())
        entry.insert("mimeType", mime);
    entry.insert("modifiedAt", "2024-08-03T10:00:00Z");
    return entry;
}

} // namespace

void FakePublicLinks::serve(FakeService& service)
{
    const auto find = [this](const RecordedRequest& request) -> const Link* {
        const auto it = links.constFind(request.params.value("token"));
        return it == links.cend() ? nullptr : &*it;
    };
    const auto missing = [] { return FakeResponse::error(404, "Lien introuvable", "NOT_FOUND"); };
    const auto refused = [] { return FakeResponse::error(401, "Session de lien requise", "PUBLIC_AUTH_REQUIRED"); };
    service.on("GET", "/api/v1/public/:token", [find, missing](const RecordedRequest& request) {
        const Link* link = find(request);
        return link ? FakeResponse::data(link->metadata) : missing();
    });
    service.on("POST", "/api/v1/public/:token/auth", [find, missing](const RecordedRequest& request) {
        const Link* link = find(request);
        if (!link)
            return missing();
        if (link->password.isEmpty() || request.jsonObject().value("password").toString() != link->password)
            return FakeResponse::error(401, "Mot de passe incorrect", "INVALID_PASSWORD");
        return FakeResponse::data(
            QJsonObject { { "sessionToken", FakePublicLinks::sessionToken }, { "expiresAt", "2099-01-01T00:00:00Z" } });
    });
    service.on("GET", "/api/v1/public/:token/children", [find, missing, refused](const RecordedRequest& request) {
        const Link* link = find(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        return FakeResponse::data(link->children.value(request.queryItem("path")));
    });
    service.on("GET", "/api/v1/public/:token/content", [find, missing, refused](const RecordedRequest& request) {
        const Link* link = find(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        const QString path = request.queryItem("path");
        if (!path.isEmpty() && !link->files.contains(path))
            return missing();
        const QByteArray bytes = path.isEmpty() ? link->content : link->files.value(path);
        const FakeResponse response = FakeResponse::raw(200, bytes, "application/octet-stream");
        return link->contentWithoutLength ? response.chunked(4096) : response;
    });
    service.on("GET", "/api/v1/public/:token/comments", [find, missing, refused](const RecordedRequest& request) {
        const Link* link = find(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        return FakeResponse::data(link->comments);
    });
}

FakePublicLinks FakePublicLinks::standardLinks()
{
    FakePublicLinks set;
    Link file;
    file.metadata = QJsonObject { { "name", "rapport.txt" }, { "type", "file" }, { "state", "ready" },
        { "sizeBytes", 26 }, { "mimeType", "text/plain" }, { "sharedBy", "Jeanne Martin" },
        { "sharedAt", "2024-08-01T09:00:00Z" }, { "allowComment", true } };
    file.content = "Bonjour depuis le partage.";
    file.comments = QJsonArray { QJsonObject { { "authorName", "Paul" }, { "message", "Merci !" },
        { "createdAt", "2024-08-03T10:00:00Z" } } };
    set.links.insert(fileToken, file);

    Link folder;
    folder.metadata = QJsonObject { { "name", "Projet" }, { "type", "folder" }, { "state", "ready" } };
    folder.children.insert({}, QJsonArray { entryJson("Photos", true), entryJson("notes.md", false, 12, "text/markdown"),
        entryJson("Docs", true), entryJson("budget.csv", false, 40, "text/csv") });
    folder.children.insert("Docs", QJsonArray { entryJson("2024", true) });
    folder.files.insert("notes.md", "# Notes\n\n- un");
    set.links.insert(folderToken, folder);

    Link locked;
    locked.metadata = QJsonObject { { "name", "contrat.pdf" }, { "type", "file" }, { "state", "password_required" },
        { "passwordRequired", true }, { "sizeBytes", 9 }, { "mimeType", "application/pdf" } };
    locked.password = "secret";
    locked.content = "%PDF-1.4\n";
    set.links.insert(protectedToken, locked);

    Link expired;
    expired.metadata = QJsonObject { { "name", "ancien.zip" }, { "state", "expired" },
        { "expiresAt", "2020-01-01T00:00:00Z" } };
    set.links.insert(expiredToken, expired);

    Link revoked;
    revoked.metadata = QJsonObject { { "name", "retire.txt" }, { "state", "revoked" } };
    set.links.insert(revokedToken, revoked);
    return set;
}

} // namespace korvane::test
