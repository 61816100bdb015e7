#include "features/admin/data/watermark_admin_datasource.h"

#include "features/admin/data/admin_settings_request.h"

#include <QByteArray>
#include <QJsonObject>

#include <utility>

namespace korvane {

namespace {
const QString kWatermarkPath = QStringLiteral("/api/v1/tenant/watermark-settings");
}

WatermarkAdminDatasource::WatermarkAdminDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<WatermarkSettings> WatermarkAdminDatasource::get()
{
    const QJsonObject payload = co_await admin_settings::getPayload(m_client, kWatermarkPath);
    co_return WatermarkSettings::fromJson(payload);
}

QCoro::Task<WatermarkSettings> WatermarkAdminDatasource::update(WatermarkSettings settings)
{
    const QByteArray body = settings.toJson();
    QCoro::Task<QJsonObject> saving = admin_settings::putPayload(m_client, kWatermarkPath, body);
    const QJsonObject payload = co_await std::move(saving);
    co_return WatermarkSettings::fromJson(payload);
}

} // namespace korvane
