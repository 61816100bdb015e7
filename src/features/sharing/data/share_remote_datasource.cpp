#include "features/sharing/data/share_remote_datasource.h"

#include "core/common/iso_date.h"
#include "core/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace korvane {

namespace {

std::optional<QDateTime> optionalDate(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

Share shareFromJson(const QJsonObject& object)
{
    Share share;
    share.id = object.value(u"id").toString();
    const QJsonValue active = object.value(u"active");
    if (active.isBool())
        share.active = active.toBool();
    share.expiresAt = optionalDate(object, u"expiresAt");
    share.revokedAt = optionalDate(object, u"revokedAt");
    return share;
}

} // namespace

ShareRemoteDatasource::ShareRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<QList<Share>> ShareRemoteDatasource::list(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::shares(driveId, itemId);
    QList<Share> shares;
    for (int page = 1; page <= kMaxPages; ++page) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("page"), QString::number(page));
        query.addQueryItem(QStringLiteral("size"), QString::number(kPageSize));
        const HttpResponse response = co_await m_client.get(path, query);
        const QJsonObject body = response.data.toObject();
        const QJsonValue data = body.value(u"data");
        const QJsonArray items = data.isArray() ? data.toArray() : QJsonArray();
        for (const QJsonValue& item : items) {
            if (item.isObject())
                shares.append(shareFromJson(item.toObject()));
        }
        const QJsonValue pagination = body.value(u"pagination");
        const QJsonValue totalPages = pagination.toObject().value(u"totalPages");
        if (items.isEmpty() || !pagination.isObject() || !totalPages.isDouble() || page >= totalPages.toDouble())
            break;
    }
    co_return shares;
}

QCoro::Task<> ShareRemoteDatasource::revoke(QString driveId, QString itemId, QString shareId)
{
    const HttpResponse response = co_await m_client.del(ApiRoutes::share(driveId, itemId, shareId));
    Q_UNUSED(response);
}

} // namespace korvane
