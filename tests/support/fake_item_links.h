#pragma once

#include "support/fake_service.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane::test {

// The owner's side of items' public links, kept on a FakeService:
//   GET    /api/v1/drives/:d/items/:i/public-link  {"data": link}, or 404 without one
//   POST   /api/v1/drives/:d/items/:i/public-link  a new link (201); 409 PUBLIC_LINK_EXISTS
//                                                  when the item holds a link with neither
//                                                  an expiry nor a revocation
//   PATCH  /api/v1/drives/:d/items/:i/public-link  the members sent change the stored link
//   DELETE /api/v1/drives/:d/items/:i/public-link  the link goes (204)
// A stored link shows "requiresPassword" and never its password.
class FakeItemLinks {
public:
    explicit FakeItemLinks(FakeService& service);

    void setLink(const QString& itemId, const QJsonObject& link) { m_links.insert(itemId, link); }
    std::optional<QJsonObject> link(const QString& itemId) const;
    // The password the item's link was last given, for checks only.
    QString password(const QString& itemId) const { return m_passwords.value(itemId); }
    // The next changing call (POST, PATCH or DELETE) answers this instead.
    void refuseNextChange(const FakeResponse& answer) { m_refusal = answer; }

private:
    FakeResponse get(const RecordedRequest& request) const;
    FakeResponse create(const RecordedRequest& request);
    FakeResponse update(const RecordedRequest& request);
    FakeResponse remove(const RecordedRequest& request);
    std::optional<FakeResponse> takeRefusal();

    QHash<QString, QJsonObject> m_links;
    QHash<QString, QString> m_passwords;
    std::optional<FakeResponse> m_refusal;
    int m_nextToken = 1;
};

} // namespace korvane::test
