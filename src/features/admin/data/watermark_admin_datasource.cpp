/*
 * Loads and saves the watermark settings over one route, with the admin_settings helpers doing the
 * exchange and WatermarkSettings converting to and from JSON.
 */
#include "features/admin/data/watermark_admin_datasource.h"

#include "features/admin/data/admin_settings_request.h"
#include "shared_models/api_routes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <utility>

namespace korvane {

WatermarkAdminDatasource::WatermarkAdminDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<WatermarkSettings> WatermarkAdminDatasource::get()
{
    const QString path = ApiRoutes::tenantWatermarkSettings();
    const QJsonObject payload = co_await admin_settings::getPayload(m_client, path);
    co_return WatermarkSettings::fromJson(payload);
}

QCoro::Task<WatermarkSettings> WatermarkAdminDatasource::update(WatermarkSettings settings)
{
    // Serialized here because putPayload takes finished bytes and sends them as they are.
    const QByteArray body = settings.toJson();
    const QString path = ApiRoutes::tenantWatermarkSettings();
    QCoro::Task<QJsonObject> saving = admin_settings::putPayload(m_client, path, body);
    const QJsonObject payload = co_await std::move(saving);
    // Built from the answer, so a caller should go on with the returned settings and not with the
    // ones it passed in.
    co_return WatermarkSettings::fromJson(payload);
}

} // namespace korvane
