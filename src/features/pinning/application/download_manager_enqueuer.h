#pragma once

#include "data_engine/download_enqueuer.h"

namespace korvane {

class DownloadManager;

// The download contract, served by the download manager. Any cached copy counts: no
// expected hash is asked for.
class DownloadManagerEnqueuer final : public DownloadEnqueuer {
public:
    explicit DownloadManagerEnqueuer(DownloadManager& manager);

    QCoro::Task<QString> enqueue(DownloadRequest request) override;
    QCoro::Task<std::optional<QString>> cachedPath(QString itemId) override;

private:
    DownloadManager& m_manager;
};

} // namespace korvane
