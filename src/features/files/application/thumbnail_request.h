#pragma once

#include "core/common/lifetime_guard.h"
#include "features/files/data/preview_types.h"
#include "shared_models/drive_item.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace korvane {

class ThumbnailLoader;

// What one thumbnail on screen shows, filled by the loader.
struct ThumbnailState {
    std::optional<QByteArray> bytes;
    std::optional<QString> snippet;
    bool loading = false;
    int retries = 0;
    // The picture is an office document's blank first page: the empty page is drawn.
    bool blankDocument = false;

    bool operator==(const ThumbnailState&) const = default;
};

// One thumbnail on screen: created by ThumbnailLoader::request, which starts loading at
// once, and destroyed when the thumbnail leaves the screen, which cancels its retry
// timer and drops every result still on its way.
class ThumbnailRequest : public QObject {
    Q_OBJECT
public:
    ~ThumbnailRequest() override;

    const DriveItem& item() const { return m_item; }
    int side() const { return m_side; }
    PreviewSize size() const { return m_size; }
    const ThumbnailState& state() const { return m_state; }
    QString cacheKey() const;

    // A new item, side or variant. Nothing happens when the item id, the variant and the
    // content are unchanged; otherwise what was shown is forgotten and loading starts
    // again.
    void update(const DriveItem& item, int side, PreviewSize size);

Q_SIGNALS:
    void changed();

private:
    friend class ThumbnailLoader;
    ThumbnailRequest(ThumbnailLoader& loader, DriveItem item, int side, PreviewSize size);

    void setState(const ThumbnailState& state);
    void cancelRetry();

    ThumbnailLoader& m_loader;
    DriveItem m_item;
    int m_side;
    PreviewSize m_size;
    ThumbnailState m_state;
    // Renewed on every change of item and gone with the request: a load takes a watch of
    // it, so results for the previous item, or for a thumbnail off screen, are dropped.
    LifetimeGuard m_shown;
    // The retry timer's context: destroying it cancels the timer.
    std::unique_ptr<QObject> m_retry;
};

} // namespace korvane
