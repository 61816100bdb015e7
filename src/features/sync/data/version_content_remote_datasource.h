#pragma once

#include "features/sync/domain/replaced_version_source.h"

namespace korvane {

class HttpClient;

// Reads a stored version's bytes from the service:
// GET ApiRoutes::versionContent(driveId, itemId, versionNumber).
class VersionContentRemoteDatasource final : public ReplacedVersionSource {
public:
    explicit VersionContentRemoteDatasource(HttpClient& client);

    // The raw body goes to the sink as it arrives; nothing when the service sends none.
    QCoro::Task<> fetchVersionContent(QString driveId, QString itemId, qint64 versionNumber, QIODevice* sink) override;

private:
    HttpClient& m_client;
};

} // namespace korvane
