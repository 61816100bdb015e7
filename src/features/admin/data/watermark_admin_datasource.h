#pragma once

#include "features/admin/domain/watermark_settings.h"

#include <QCoroTask>

namespace korvane {

class HttpClient;

// The tenant's watermark settings. Errors of the HTTP client arrive as their Failure.
class WatermarkAdminDatasource {
public:
    explicit WatermarkAdminDatasource(HttpClient& client);

    QCoro::Task<WatermarkSettings> get();
    QCoro::Task<WatermarkSettings> update(WatermarkSettings settings);

private:
    HttpClient& m_client;
};

} // namespace korvane
