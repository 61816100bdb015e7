#pragma once

#include "core/common/state_holder.h"
#include "features/sharing/application/public_download_store.h"
#include "features/sharing/application/public_folder_state.h"

#include <QCoroTask>

namespace korvane {

class Clock;
class PublicConsumerRemoteDatasource;

// The public share page's holder: opens a link, routes it by the state the service
// reports, unlocks a protected link, browses a shared folder and downloads a file. The
// session token of an unlocked link lives only in its states.
class PublicFolderCubit : public StateHolder<PublicFolderState> {
    Q_OBJECT
public:
    PublicFolderCubit(PublicConsumerRemoteDatasource& datasource, PublicDownloadSave save, const Clock& clock,
        QObject* parent = nullptr);

    QCoro::Task<> open(QString input);
    // Ignored unless a password is asked for; an empty password is sent too.
    QCoro::Task<> submitPassword(QString password);
    QCoro::Task<> enterFolder(QString name);
    QCoro::Task<> navigateToDepth(int depth);
    void setSort(PublicFolderSort sort);
    // Stores the file and returns its path; throws when no link is loaded, without the
    // download right, or when the transfer fails.
    QCoro::Task<QString> downloadFile(QString fileName, std::optional<QString> path);

private:
    QCoro::Task<> routeAfterUnlock(QString token, PublicLinkMetadata metadata, std::optional<QString> sessionToken);
    QCoro::Task<> list(PublicFolderReady ready, QStringList segments);
    void publishOpenFailure(const std::exception_ptr& error);

    PublicConsumerRemoteDatasource& m_datasource;
    PublicDownloadSave m_save;
    const Clock& m_clock;
};

// The failure a holder publishes for any error: a Failure as it is, anything else as an
// UnknownFailure with its text.
Failure publicFailureOf(const std::exception_ptr& error);

} // namespace korvane
