#pragma once

#include "features/collaboration/data/item_list_page.h"
#include "features/collaboration/domain/shared_item.h"

#include <QCoroTask>
#include <QJsonObject>

namespace korvane {

class Clock;
class HttpClient;

// The items shared with the user and by the user, in pages numbered from 0.
class SharedWithMeRemoteDatasource {
public:
    static constexpr int kPageSize = 20;

    SharedWithMeRemoteDatasource(HttpClient& client, const Clock& clock);
    virtual ~SharedWithMeRemoteDatasource() = default;

    virtual QCoro::Task<ListPage<SharedItem>> loadShared(int page);
    virtual QCoro::Task<ListPage<SharedItem>> loadSharedByMe(int page);

    // Throws json::JsonFormatError when the item has no id.
    static SharedItem sharedItemFromJson(const QJsonObject& json, const Clock& clock);

private:
    QCoro::Task<ListPage<SharedItem>> fetch(QString path, int page);

    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
