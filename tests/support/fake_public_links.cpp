/*
 * Answers the anonymous link routes from a table of links and applies changes to it. serve()
 * registers handlers that hold this object's address and look the link up by token at each
 * request. Apart from the metadata and auth routes, a handler first answers 404 for an unknown
 * token, then 401 for a locked link, and only then reads or changes anything. Folder contents live
 * in two maps: listings keyed by the folder's path, and bytes keyed by the file's own path.
 * standardLinks() builds a ready set to serve.
 */
#include "support/fake_public_links.h"

#include <QPair>

namespace korvane::test {

namespace {

// A link without a password is open. Otherwise the header must hold the session token, which is
// one constant for the whole class, so the token obtained for one protected link opens the others
// too.
bool unlocked(const FakePublicLinks::Link& link, const RecordedRequest& request)
{
    return link.password.isEmpty()
        || request.header("x-public-session-token") == FakePublicLinks::sessionToken.toUtf8();
}

// A negative size means unknown and leaves `sizeBytes` out, while an empty file still reports 0.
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

QString parentOfPublicPath(const QString& path)
{
    // `Docs/2024` gives `Docs`; a path without a slash, such as `notes.md`, gives the empty key of
    // the root.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString leafOfPublicPath(const QString& path)
{
    // Without a slash the search gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Takes the entry named by `path` out of its parent's listing; an empty object when none.
QJsonObject takePublicEntry(FakePublicLinks::Link& link, const QString& path)
{
    QJsonArray siblings = link.children.value(parentOfPublicPath(path));
    for (qsizetype i = 0; i < siblings.size(); ++i) {
        QJsonObject entry = siblings.at(i).toObject();
        if (entry.value("name").toString() == leafOfPublicPath(path)) {
            // `siblings` is a copy, so the shortened list must be stored back before returning.
            siblings.removeAt(i);
            link.children.insert(parentOfPublicPath(path), siblings);
            return entry;
        }
    }
    return {};
}

void addPublicEntry(FakePublicLinks::Link& link, const QString& parent, const QJsonObject& entry)
{
    QJsonArray siblings = link.children.value(parent);
    siblings.append(entry);
    link.children.insert(parent, siblings);
}

// The file name and bytes of the first file part of a multipart body.
QPair<QString, QByteArray> publicUploadedPart(const QByteArray& body)
{
    // The searched text is 10 characters long, hence the offsets below. For `filename="a.txt"` at
    // 0 the closing quote is at 15, and 15 - 0 - 10 = 5 characters are the name.
    const qsizetype nameAt = body.indexOf("filename=\"");
    if (nameAt < 0)
        return {};
    const qsizetype nameEnd = body.indexOf('"', nameAt + 10);
    const QString name = QString::fromUtf8(body.mid(nameAt + 10, nameEnd - nameAt - 10));
    const qsizetype start = body.indexOf("\r\n\r\n", nameEnd) + 4;
    // The bytes stop at the first line break followed by two dashes, whatever the boundary is, so
    // a test's file must not contain that sequence itself.
    const qsizetype end = body.indexOf("\r\n--", start);
    return { name, body.mid(start, end - start) };
}

} // namespace

void FakePublicLinks::serve(FakeService& service)
{
    // The handlers copy this lambda along with the `this` it holds. The returned pointer leads
    // into the hash and is used within one request only, since a change to `links` can invalidate
    // it.
    const auto find = [this](const RecordedRequest& request) -> const Link* {
        const auto it = links.constFind(request.params.value("token"));
        return it == links.cend() ? nullptr : &*it;
    };
    const auto missing = [] { return FakeResponse::error(404, "Lien introuvable", "NOT_FOUND"); };
    const auto refused = [] { return FakeResponse::error(401, "Session de lien requise", "PUBLIC_AUTH_REQUIRED"); };
    // No password check here: a client needs the metadata to learn that a link is locked.
    service.on("GET", "/api/v1/public/:token", [find, missing](const RecordedRequest& request) {
        const Link* link = find(request);
        return link ? FakeResponse::data(link->metadata) : missing();
    });
    service.on("POST", "/api/v1/public/:token/auth", [find, missing](const RecordedRequest& request) {
        const Link* link = find(request);
        if (!link)
            return missing();
        // The first test matters for an open link: a body without a password reads as an empty
        // string, which would match the link's empty one.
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
        // An unknown path gives an empty list with status 200, not a 404.
        return FakeResponse::data(link->children.value(request.queryItem("path")));
    });
    service.on("GET", "/api/v1/public/:token/content", [find, missing, refused](const RecordedRequest& request) {
        const Link* link = find(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        const QString path = request.queryItem("path");
        // Checked before the lookup, because value() would give an unknown path an empty body with
        // status 200.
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
    const auto edit = [this](const RecordedRequest& request) -> Link* {
        const auto it = links.find(request.params.value("token"));
        return it == links.end() ? nullptr : &*it;
    };
    service.on("POST", "/api/v1/public/:token/folder", [edit, missing, refused](const RecordedRequest& request) {
        Link* link = edit(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        const QString name = request.jsonObject().value("name").toString();
        const QString parent = request.queryItem("path");
        addPublicEntry(*link, parent, entryJson(name, true));
        // Paths carry no leading slash: `New` at the root, `Docs/New` inside Docs.
        // parentOfPublicPath() relies on this form.
        link->children.insert(parent.isEmpty() ? name : parent + '/' + name, QJsonArray());
        return FakeResponse::data(QJsonObject { { "name", name } });
    });
    // Read once, when serve() runs; a delay set later has no effect on these routes.
    const int uploadDelay = uploadAnswerDelayMs;
    service.on(
        "POST", "/api/v1/public/:token/upload", [edit, missing, refused, uploadDelay](const RecordedRequest& request) {
            Link* link = edit(request);
            if (!link)
                return missing();
            if (!unlocked(*link, request))
                return refused();
            const auto [name, bytes] = publicUploadedPart(request.body);
            const QString parent = request.queryItem("path");
            addPublicEntry(*link, parent, entryJson(name, false, bytes.size()));
            link->files.insert(parent.isEmpty() ? name : parent + '/' + name, bytes);
            return FakeResponse::data(QJsonObject { { "name", name } }).withDelay(uploadDelay);
        });
    service.on("PATCH", "/api/v1/public/:token/rename", [edit, missing, refused](const RecordedRequest& request) {
        Link* link = edit(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        const QString path = request.jsonObject().value("path").toString();
        const QString newName = request.jsonObject().value("newName").toString();
        QJsonObject entry = takePublicEntry(*link, path);
        if (entry.isEmpty())
            return missing();
        // The entry keeps its type, size and other fields, but it was taken out and is appended
        // again, so it moves to the end of its listing.
        entry.insert("name", newName);
        addPublicEntry(*link, parentOfPublicPath(path), entry);
        return FakeResponse::data(QJsonObject { { "name", newName } });
    });
    service.on("PATCH", "/api/v1/public/:token/move", [edit, missing, refused](const RecordedRequest& request) {
        Link* link = edit(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        const QString path = request.jsonObject().value("path").toString();
        // Taken out before it is added, so a move within the same parent removes the old entry and
        // not the new one. Moving `Docs/2024` to an empty newParentPath empties the Docs listing
        // and puts `2024` last at the root.
        const QJsonObject entry = takePublicEntry(*link, path);
        if (entry.isEmpty())
            return missing();
        addPublicEntry(*link, request.jsonObject().value("newParentPath").toString(), entry);
        return FakeResponse::data(QJsonObject { { "name", entry.value("name") } });
    });
    service.on("DELETE", "/api/v1/public/:token/item", [edit, missing, refused](const RecordedRequest& request) {
        Link* link = edit(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        // The path comes from the query here, not from the body as in rename and move. The removed
        // entry serves only to tell whether it existed.
        if (takePublicEntry(*link, request.queryItem("path")).isEmpty())
            return missing();
        return FakeResponse::data(QJsonObject {});
    });
    service.on("GET", "/api/v1/public/:token/download", [find, missing, refused](const RecordedRequest& request) {
        const Link* link = find(request);
        if (!link)
            return missing();
        if (!unlocked(*link, request))
            return refused();
        // The ZIP signature followed by the requested path: enough to see what was asked for, but
        // not an archive that can be unpacked. The path is not looked up, so an unknown one
        // answers 200 as well.
        return FakeResponse::raw(200, "PK\x03\x04" + request.queryItem("path").toUtf8(), "application/zip");
    });
}

FakePublicLinks FakePublicLinks::standardLinks()
{
    FakePublicLinks set;
    Link file;
    // `sizeBytes` is written by hand and matches the 26 bytes of the content below; change both
    // together.
    file.metadata = QJsonObject { { "name", "rapport.txt" }, { "type", "file" }, { "state", "ready" },
        { "sizeBytes", 26 }, { "mimeType", "text/plain" }, { "sharedBy", "Jeanne Martin" },
        { "sharedAt", "2024-08-01T09:00:00Z" }, { "allowComment", true } };
    file.content = "Bonjour depuis le partage.";
    file.comments = QJsonArray { QJsonObject { { "authorName", "Paul" }, { "message", "Merci !" },
        { "createdAt", "2024-08-03T10:00:00Z" } } };
    set.links.insert(fileToken, file);

    Link folder;
    // The permissions are only reported. The edit routes do not check them, so it is up to the
    // client to honour them.
    folder.metadata = QJsonObject { { "name", "Projet" }, { "type", "folder" }, { "state", "ready" },
        { "permissions", QJsonObject { { "canView", true }, { "canDownload", true }, { "canCreate", true },
                             { "canComment", false }, { "canEdit", true }, { "canDelete", true } } } };
    // The empty key is the root. Photos and Docs/2024 have no listing of their own, so opening
    // them gives an empty list.
    folder.children.insert({}, QJsonArray { entryJson("Photos", true), entryJson("notes.md", false, 12, "text/markdown"),
        entryJson("Docs", true), entryJson("budget.csv", false, 40, "text/csv") });
    folder.children.insert("Docs", QJsonArray { entryJson("2024", true) });
    folder.files.insert("notes.md", "# Notes\n\n- un");
    set.links.insert(folderToken, folder);

    Link locked;
    locked.metadata = QJsonObject { { "name", "contrat.pdf" }, { "type", "file" }, { "state", "password_required" },
        { "passwordRequired", true }, { "sizeBytes", 9 }, { "mimeType", "application/pdf" } };
    // This field is what locks the routes; `passwordRequired` in the metadata only informs the
    // client.
    locked.password = "secret";
    locked.content = "%PDF-1.4\n";
    set.links.insert(protectedToken, locked);

    Link expired;
    // The routes do not look at `state` or `expiresAt`: for this link and the revoked one, only
    // the metadata tells a client that the link has ended.
    expired.metadata = QJsonObject { { "name", "ancien.zip" }, { "state", "expired" },
        { "expiresAt", "2020-01-01T00:00:00Z" } };
    set.links.insert(expiredToken, expired);

    Link revoked;
    revoked.metadata = QJsonObject { { "name", "retire.txt" }, { "state", "revoked" } };
    set.links.insert(revokedToken, revoked);
    return set;
}

} // namespace korvane::test
