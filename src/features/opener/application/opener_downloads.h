#pragma once

#include "data_engine/download_progress.h"
#include "data_engine/download_request.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace korvane {

// What the file opener needs of the download manager: its cache, its queue and the
// progress of its tasks.
class OpenerDownloads : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::optional<QString>> cachedPath(QString itemId, std::optional<QString> expectedHash) = 0;
    virtual QCoro::Task<QString> enqueue(DownloadRequest request) = 0;

Q_SIGNALS:
    void progress(const korvane::DownloadProgress& progress);
};

} // namespace korvane
