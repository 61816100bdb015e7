#pragma once

#include "services/network/cancel_token.h"

#include <atomic>
#include <memory>

namespace korvane {

// Stops one upload: aborts the request in flight and stops the reading of the file
// between two pieces (on whichever thread reads it). Copies share one state.
class UploadCancellation {
public:
    UploadCancellation()
        : m_flag(std::make_shared<std::atomic<bool>>(false))
    {
    }

    // Call on the thread that owns the requests.
    void cancel()
    {
        m_flag->store(true);
        m_token.cancel();
    }
    bool isCancelled() const { return m_flag->load(); }

    const CancelToken& token() const { return m_token; }
    // For a reader on another thread; it outlives the cancellation object.
    std::shared_ptr<const std::atomic<bool>> flag() const { return m_flag; }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
    CancelToken m_token;
};

} // namespace korvane
