/*
 * Keeps what one thumbnail shows and restarts its loading when needed. update() compares old and
 * new item, then cancels the retry, resets the state and hands the request to the loader.
 * setState() signals changed() only for a real difference.
 */
#include "features/files/application/thumbnail_request.h"

#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/thumbnail_rules.h"

namespace korvane {

ThumbnailRequest::ThumbnailRequest(ThumbnailLoader& loader, DriveItem item, int side, PreviewSize size)
    : m_loader(loader)
    , m_item(std::move(item))
    , m_side(side)
    , m_size(size)
{
}

ThumbnailRequest::~ThumbnailRequest() = default;

QString ThumbnailRequest::cacheKey() const
{
    return thumbnail_rules::thumbnailCacheKey(m_item);
}

void ThumbnailRequest::update(const DriveItem& item, int side, PreviewSize size)
{
    const bool same = item.id == m_item.id && size == m_size
        && thumbnail_rules::contentIdentity(item) == thumbnail_rules::contentIdentity(m_item);
    // Crossing 64 reloads even unchanged content: 60 to 70 does, 70 to 90 does not.
    const bool sideCrossesTextBound
        = (side >= thumbnail_rules::kMinTextSide) != (m_side >= thumbnail_rules::kMinTextSide);
    m_item = item;
    m_side = side;
    m_size = size;
    if (same && !sideCrossesTextBound)
        return;
    cancelRetry();
    // Must precede load(), which watches this guard: renewing afterwards would drop the new
    // results too.
    m_shown.renew();
    setState(ThumbnailState {});
    m_loader.load(*this);
}

void ThumbnailRequest::setState(const ThumbnailState& state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}

void ThumbnailRequest::cancelRetry()
{
    m_retry.reset();
}

} // namespace korvane

#include "moc_thumbnail_request.cpp"
