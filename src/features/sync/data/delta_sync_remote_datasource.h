#pragma once

#include "features/sync/data/delta_page.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class HttpClient;

// Reads a drive's change journal: a full snapshot in numbered pages, and the delta pages
// that follow a cursor. Stateless. Transport errors arrive as Failures; a page that does
// not read arrives as json::JsonFormatError.
class DeltaSyncRemoteDatasource {
public:
    static constexpr int kDeltaPageSize = 500;
    static constexpr int kSnapshotPageSize = 100;

    explicit DeltaSyncRemoteDatasource(HttpClient& client);

    // GET ApiRoutes::delta(driveId)?cursor=<cursor>&max_items=500
    QCoro::Task<DeltaPage> pullDelta(QString driveId, qint64 cursor);
    // GET ApiRoutes::deltaSnapshot(driveId)?page=<page>&size=100[&cursor=<cursor>];
    // every page after the first carries the cursor of the first, so that all pages
    // belong to one snapshot.
    QCoro::Task<DeltaPage> getSnapshot(QString driveId, int page, std::optional<qint64> cursor);

private:
    HttpClient& m_client;
};

} // namespace korvane
