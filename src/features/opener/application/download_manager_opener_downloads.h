#pragma once

#include "features/opener/application/opener_downloads.h"

namespace korvane {

class DownloadManager;

// The download manager as the file opener sees it.
class DownloadManagerOpenerDownloads final : public OpenerDownloads {
    Q_OBJECT
public:
    explicit DownloadManagerOpenerDownloads(DownloadManager& manager, QObject* parent = nullptr);

    QCoro::Task<std::optional<QString>> cachedPath(QString itemId, std::optional<QString> expectedHash) override;
    QCoro::Task<QString> enqueue(DownloadRequest request) override;

private:
    DownloadManager& m_manager;
};

} // namespace korvane
