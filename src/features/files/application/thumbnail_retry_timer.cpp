/*
 * Runs a callback once through QTimer::singleShot. The context object bounds the wait: destroying
 * it before the delay ends cancels the call.
 */
#include "features/files/application/thumbnail_retry_timer.h"

#include <QTimer>

namespace korvane {

namespace {

class QtThumbnailRetryTimer final : public ThumbnailRetryTimer {
public:
    void start(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) override
    {
        QTimer::singleShot(delay, context, std::move(fn));
    }
};

} // namespace

ThumbnailRetryTimer& ThumbnailRetryTimer::system()
{
    static QtThumbnailRetryTimer timer;
    return timer;
}

} // namespace korvane
