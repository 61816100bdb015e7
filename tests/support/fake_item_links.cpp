/*
 * Answers the public link calls on items, holding at most one link per item and its password in a
 * separate table. The constructor registers handlers that capture `this`, so the object must stay
 * alive and in place while the service may call them. The drive id in the path is not read: links
 * are found by item id alone. Changing handlers hand out a pending refusal before touching
 * anything, while reading neither returns nor uses one up.
 */
#include "support/fake_item_links.h"

namespace korvane::test {

namespace {

const QString kItemLinkPath = QStringLiteral("/api/v1/drives/:driveId/items/:itemId/public-link");

QString itemOf(const RecordedRequest& request)
{
    return request.params.value(QStringLiteral("itemId"));
}

} // namespace

FakeItemLinks::FakeItemLinks(FakeService& service)
{
    service.on("GET", kItemLinkPath, [this](const RecordedRequest& r) { return get(r); });
    service.on("POST", kItemLinkPath, [this](const RecordedRequest& r) { return create(r); });
    service.on("PATCH", kItemLinkPath, [this](const RecordedRequest& r) { return update(r); });
    service.on("DELETE", kItemLinkPath, [this](const RecordedRequest& r) { return remove(r); });
}

std::optional<QJsonObject> FakeItemLinks::link(const QString& itemId) const
{
    if (!m_links.contains(itemId))
        return std::nullopt;
    return m_links.value(itemId);
}

// Empties m_refusal while returning it, so a refusal answers a single call.
std::optional<FakeResponse> FakeItemLinks::takeRefusal()
{
    return std::exchange(m_refusal, std::nullopt);
}

FakeResponse FakeItemLinks::get(const RecordedRequest& request) const
{
    const std::optional<QJsonObject> stored = link(itemOf(request));
    if (!stored)
        return FakeResponse::error(404, QStringLiteral("No public link"), QStringLiteral("NOT_FOUND"));
    return FakeResponse::data(*stored);
}

FakeResponse FakeItemLinks::create(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const QString itemId = itemOf(request);
    const std::optional<QJsonObject> stored = link(itemId);
    // Goes by the presence of the keys and not by their dates: a link with an "expiresAt" still to
    // come can be replaced too.
    if (stored && !stored->contains(u"revokedAt") && !stored->contains(u"expiresAt"))
        return FakeResponse::error(409, QStringLiteral("Link exists"), QStringLiteral("PUBLIC_LINK_EXISTS"));
    const QJsonObject body = request.jsonObject();
    QJsonObject created = body;
    // The other members are stored as sent; the password only leaves its trace in
    // "requiresPassword" and goes to m_passwords.
    created.remove(u"password");
    created.insert(QStringLiteral("token"), QStringLiteral("tok-%1").arg(m_nextToken++));
    created.insert(QStringLiteral("requiresPassword"), body.contains(u"password"));
    // Runs without a password in the body as well, storing an empty string, so that a replaced
    // link's password does not linger.
    m_passwords.insert(itemId, body.value(u"password").toString());
    m_links.insert(itemId, created);
    return FakeResponse::data(created, 201);
}

FakeResponse FakeItemLinks::update(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const QString itemId = itemOf(request);
    std::optional<QJsonObject> stored = link(itemId);
    if (!stored)
        return FakeResponse::error(404, QStringLiteral("No public link"), QStringLiteral("NOT_FOUND"));
    const QJsonObject body = request.jsonObject();
    // QJsonObject iterates in key order, so "password" comes before "removePassword" and
    // "expiresAt" before "removeExpiresAt": when both are sent, the removal wins. The remove keys
    // act by being present; their values are not read.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() == u"removePassword") {
            stored->insert(QStringLiteral("requiresPassword"), false);
            m_passwords.remove(itemId);
        } else if (it.key() == u"password") {
            stored->insert(QStringLiteral("requiresPassword"), true);
            m_passwords.insert(itemId, it.value().toString());
        } else if (it.key() == u"removeMaxDownloads") {
            stored->remove(u"maxDownloads");
        } else if (it.key() == u"removeExpiresAt") {
            stored->remove(u"expiresAt");
        } else {
            stored->insert(it.key(), it.value());
        }
    }
    // `stored` is a copy, so the changes count only once it is put back.
    m_links.insert(itemId, *stored);
    return FakeResponse::data(*stored);
}

FakeResponse FakeItemLinks::remove(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    // Removing from a table without the key does nothing, so an item without a link answers 204 as
    // well.
    m_links.remove(itemOf(request));
    m_passwords.remove(itemOf(request));
    return FakeResponse::noContent();
}

} // namespace korvane::test
