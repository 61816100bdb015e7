#pragma once

#include "features/collaboration/data/item_list_page.h"

#include <QCoroTask>
#include <QString>

namespace korvane {

class Clock;
class HttpClient;

// The user's starred items across drives.
class FavoritesRemoteDatasource {
public:
    static constexpr int kListLimit = 50;

    FavoritesRemoteDatasource(HttpClient& client, const Clock& clock);
    virtual ~FavoritesRemoteDatasource() = default;

    // The first kListLimit starred items only.
    virtual QCoro::Task<ListPage<DriveItem>> listStarred();
    // Starring an item already starred sends the same request again.
    virtual QCoro::Task<> star(QString driveId, QString itemId);
    virtual QCoro::Task<> unstar(QString driveId, QString itemId);

private:
    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
