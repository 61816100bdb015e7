#pragma once

#include "core/common/state_holder.h"
#include "features/sharing/application/public_consumer_state.h"
#include "features/sharing/application/public_download_store.h"

#include <QCoroTask>

namespace korvane {

class PublicConsumerRemoteDatasource;

// The landing page's holder: reads a pasted link's metadata, unlocks it with its
// password and downloads its file with progress.
class PublicConsumerCubit : public StateHolder<PublicConsumerState> {
    Q_OBJECT
public:
    PublicConsumerCubit(PublicConsumerRemoteDatasource& datasource, PublicDownloadSave save, QObject* parent = nullptr);

    QCoro::Task<> loadFromTokenOrUrl(QString input);
    QCoro::Task<> submitPassword(QString password);
    QCoro::Task<> download();
    void reset();

private:
    void reportProgress(qint64 received, qint64 total, qint64 fallbackTotal);

    PublicConsumerRemoteDatasource& m_datasource;
    PublicDownloadSave m_save;
};

} // namespace korvane
