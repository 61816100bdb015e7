#pragma once

#include "shared_models/batch_delete_result.h"
#include "shared_models/drive_item.h"
#include "shared_models/pagination.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class Clock;
class HttpClient;

struct TrashListPage {
    QList<DriveItem> items;
    std::optional<Pagination> pagination;
};

// What the service answers to a batch restore: the refused entries and the restored ids.
struct TrashRestoreBatchResult {
    QList<BatchDeleteFailure> failed;
    QStringList restored;
    bool operator==(const TrashRestoreBatchResult&) const = default;
};

// The five trash calls of a drive. Errors of the HTTP client are thrown as Failures;
// an answer that cannot be read is thrown as an UnknownFailure.
class TrashRemoteDatasource {
public:
    static constexpr int kPageSize = 20;

    TrashRemoteDatasource(HttpClient& client, const Clock& clock);
    virtual ~TrashRemoteDatasource() = default;

    // Entries whose item cannot be read are logged and skipped.
    virtual QCoro::Task<TrashListPage> listTrashed(QString driveId, int page);
    virtual QCoro::Task<DriveItem> restore(QString driveId, QString itemId);
    virtual QCoro::Task<TrashRestoreBatchResult> restoreBatch(QString driveId, QStringList itemIds);
    virtual QCoro::Task<> permanentlyDelete(QString driveId, QString itemId);
    // A refused entry without an id is kept with an empty id: when the trash was
    // already empty the service may name nothing, and the emptying still happened.
    virtual QCoro::Task<BatchDeleteResult> emptyTrash(QString driveId);

private:
    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
