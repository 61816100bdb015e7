/*
 * Answers share and recipient-search requests from lists held in memory, so that a test sees the
 * effect of one call in the next. The constructor ties the routes to private handlers, which read
 * the captured path parameters and the JSON body, then edit the list of the item. Handlers that
 * change something look for a set refusal before they touch a list, and pass their successful
 * answer through a common last step that adds the delay. New shares and deny rules draw their
 * numbers from the same counter.
 */
#include "support/fake_shares.h"

#include <QJsonArray>
#include <algorithm>

namespace korvane::test {

namespace {

const QString kSharesPath = QStringLiteral("/api/v1/drives/:driveId/items/:itemId/shares");

} // namespace

// The handlers keep this object's address, so a copy of it would have lists of its own that no
// route reads.
FakeShares::FakeShares(FakeService& service)
{
    service.on("GET", kSharesPath, [this](const RecordedRequest& r) { return list(r); });
    service.on("POST", kSharesPath, [this](const RecordedRequest& r) { return grant(r); });
    service.on("POST", kSharesPath + QStringLiteral("/batch"), [this](const RecordedRequest& r) { return batch(r); });
    service.on("POST", kSharesPath + QStringLiteral("/deny"), [this](const RecordedRequest& r) { return deny(r); });
    service.on("PATCH", kSharesPath + QStringLiteral("/:shareId"), [this](const RecordedRequest& r) { return update(r); });
    service.on("DELETE", kSharesPath + QStringLiteral("/:shareId"), [this](const RecordedRequest& r) { return revoke(r); });
    service.on("GET", QStringLiteral("/api/v1/recipients/search"), [this](const RecordedRequest& r) { return search(r); });
}

void FakeShares::addShare(const QString& itemId, const QJsonObject& share)
{
    m_shares[itemId].append(share);
}

void FakeShares::rejectInBatch(const QString& recipientId, const QString& message)
{
    m_batchRejections.insert(recipientId, message);
}

// Last step of a changing call. A set refusal replaces whatever was passed in, which is why
// refused callers hand over an empty response. The refusal stays set and is delayed too; with a
// delay of 0 an answer keeps its own.
FakeResponse FakeShares::changed(FakeResponse answer) const
{
    if (m_refusal)
        answer = *m_refusal;
    return m_changeDelayMs > 0 ? answer.withDelay(m_changeDelayMs) : answer;
}

FakeResponse FakeShares::list(const RecordedRequest& request) const
{
    const QList<QJsonObject> all = m_shares.value(request.params.value(QStringLiteral("itemId")));
    // Pages count from 1. A missing or non-numeric page reads as 0 and is raised to 1; a missing
    // size likewise becomes 1 unless m_pageSize overrides it.
    const int page = std::max(1, request.queryItem(QStringLiteral("page")).toInt());
    const int size = m_pageSize > 0 ? m_pageSize : std::max(1, request.queryItem(QStringLiteral("size")).toInt());
    QJsonArray items;
    // With 5 shares and size 2, page 2 gives indexes 2 and 3, page 3 gives index 4, and page 4
    // gives an empty list while the total stays 5. The product is taken in qsizetype so that a
    // large page number does not overflow int where qsizetype is wider.
    for (qsizetype i = qsizetype(page - 1) * size; i < std::min<qsizetype>(all.size(), qsizetype(page) * size); ++i)
        items.append(all.at(i));
    return FakeResponse::page(items, page, size, all.size());
}

// Builds the flat share for one principal, appends it to the item and returns it. The principal
// comes as arguments because a single grant has it in the body itself and a batch has it in each
// recipient. Nothing looks for an existing share: the same principal granted twice has two, with
// different ids.
QJsonObject FakeShares::store(
    const QString& itemId, const QJsonObject& body, const QString& type, const QString& id, const QString& name)
{
    // A permission that is absent or not a string becomes READ. An absent preset is undefined, and
    // QJsonObject leaves out a member given an undefined value.
    QJsonObject share { { "id", QStringLiteral("share-%1").arg(m_nextId++) }, { "itemId", itemId },
        { "principalType", type }, { "principalId", id }, { "name", name },
        { "permission", body.value(u"permission").toString(QStringLiteral("READ")) },
        { "preset", body.value(u"preset") }, { "inheritance", true },
        { "disableDownload", body.value(u"disableDownload").toBool() } };
    if (body.contains(u"note"))
        share.insert(QStringLiteral("note"), body.value(u"note"));
    m_shares[itemId].append(share);
    return share;
}

FakeResponse FakeShares::grant(const RecordedRequest& request)
{
    // Checked before store(), so a refused grant adds no share and uses up no id.
    if (m_refusal)
        return changed({});
    const QJsonObject body = request.jsonObject();
    const QJsonObject share = store(request.params.value(QStringLiteral("itemId")), body,
        body.value(u"recipientType").toString(), body.value(u"recipientId").toString(),
        body.value(u"recipientName").toString());
    return changed(FakeResponse::data(share, 201));
}

FakeResponse FakeShares::batch(const RecordedRequest& request)
{
    if (m_refusal)
        return changed({});
    const QJsonObject body = request.jsonObject();
    QJsonArray succeeded;
    QJsonArray failed;
    // Recipients share the permission, preset, note and download setting of the body. For u1, u2
    // and u3 with u2 rejected, a fresh fake puts share-1 and share-2 in succeeded and u2 in
    // failed, still under status 201.
    for (const QJsonValue& value : body.value(u"recipients").toArray()) {
        const QJsonObject recipient = value.toObject();
        const QString id = recipient.value(u"recipientId").toString();
        if (m_batchRejections.contains(id)) {
            QJsonObject failure { { "recipientType", recipient.value(u"recipientType") }, { "recipientId", id },
                { "errorCode", "POLICY_BLOCKED" } };
            // A rejection set without a message yields a failure that carries just its error code.
            if (!m_batchRejections.value(id).isEmpty())
                failure.insert(QStringLiteral("message"), m_batchRejections.value(id));
            failed.append(failure);
            continue;
        }
        succeeded.append(store(request.params.value(QStringLiteral("itemId")), body,
            recipient.value(u"recipientType").toString(), id, recipient.value(u"recipientName").toString()));
    }
    return changed(FakeResponse::data(QJsonObject { { "succeeded", succeeded }, { "failed", failed } }, 201));
}

FakeResponse FakeShares::update(const RecordedRequest& request)
{
    if (m_refusal)
        return changed({});
    // A reference, so that the edits below reach the stored share and not a copy.
    QList<QJsonObject>& shares = m_shares[request.params.value(QStringLiteral("itemId"))];
    const QJsonObject body = request.jsonObject();
    for (QJsonObject& share : shares) {
        if (share.value(u"id").toString() != request.params.value(QStringLiteral("shareId")))
            continue;
        // Members the body does not name keep their value. A null is stored as null and does not
        // remove the member.
        for (auto it = body.begin(); it != body.end(); ++it)
            share.insert(it.key(), it.value());
        return changed(FakeResponse::data(share));
    }
    return FakeResponse::error(404, QStringLiteral("partage introuvable"), QStringLiteral("NOT_FOUND"));
}

FakeResponse FakeShares::revoke(const RecordedRequest& request)
{
    if (m_refusal)
        return changed({});
    QList<QJsonObject>& shares = m_shares[request.params.value(QStringLiteral("itemId"))];
    const QString id = request.params.value(QStringLiteral("shareId"));
    // The number removed tells a known share from an unknown one, which gets the 404.
    const qsizetype removed
        = shares.removeIf([&id](const QJsonObject& share) { return share.value(u"id").toString() == id; });
    if (removed == 0)
        return FakeResponse::error(404, QStringLiteral("partage introuvable"), QStringLiteral("NOT_FOUND"));
    return changed(FakeResponse::noContent());
}

FakeResponse FakeShares::deny(const RecordedRequest& request)
{
    if (m_refusal)
        return changed({});
    const QJsonObject body = request.jsonObject();
    const QString principal = body.value(u"recipientId").toString();
    // Matches on the principal's id alone, not its type. Finding no share is no error: the rule is
    // answered either way.
    m_shares[request.params.value(QStringLiteral("itemId"))].removeIf(
        [&principal](const QJsonObject& share) { return share.value(u"principalId").toString() == principal; });
    // The rule goes into the answer and is not kept. After share-1 and share-2 its id is deny-3.
    const QJsonObject rule { { "id", QStringLiteral("deny-%1").arg(m_nextId++) },
        { "principalType", body.value(u"recipientType") }, { "principalId", principal }, { "active", false } };
    return changed(FakeResponse::data(rule, 201));
}

// Ignores case. An empty q is contained in any text, so it returns the whole directory.
FakeResponse FakeShares::search(const RecordedRequest& request) const
{
    const QString q = request.queryItem(QStringLiteral("q"));
    QJsonArray found;
    for (const QJsonObject& entry : m_directory) {
        if (entry.value(u"displayName").toString().contains(q, Qt::CaseInsensitive)
            || entry.value(u"email").toString().contains(q, Qt::CaseInsensitive))
            found.append(entry);
    }
    return FakeResponse::data(found);
}

} // namespace korvane::test
