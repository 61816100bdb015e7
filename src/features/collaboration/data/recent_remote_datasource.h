/*
 * Declares the reader of the recent items list; the caller passes the offset on each call, so no
 * position is kept between calls.
 */
#pragma once

#include "features/collaboration/data/item_list_page.h"

#include <QCoroTask>

namespace korvane {

class Clock;
class HttpClient;

// The user's recently modified items, by offset.
class RecentRemoteDatasource {
public:
    // Both the limit sent and the most items kept.
    static constexpr int kPageSize = 20;

    RecentRemoteDatasource(HttpClient& client, const Clock& clock);
    virtual ~RecentRemoteDatasource() = default;

    virtual QCoro::Task<ListPage<DriveItem>> loadRecent(int offset);

private:
    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
