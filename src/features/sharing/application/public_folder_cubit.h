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
    // Streams the folder shown as a ZIP archive into a free name and returns its path.
    QCoro::Task<QString> downloadCurrentFolderZip();

    // The visitor's actions on the folder shown. Each throws ValidationFailure when no
    // folder is shown, ForbiddenFailure without its right (sending nothing), or the
    // service's failure; on success the folder shown is listed again.
    QCoro::Task<> createFolderInCurrent(QString name);
    // Refused beyond kPublicUploadLimit bytes before anything is sent.
    QCoro::Task<> uploadToCurrentFolder(QByteArray bytes, QString fileName);
    // The file's size is checked on disk first; it is then streamed, never read whole.
    QCoro::Task<> uploadFileToCurrentFolder(QString filePath);
    QCoro::Task<> renameEntry(PublicFolderEntry entry, QString newName);
    // `newParentPath` is a path from the link's root, empty for the root.
    QCoro::Task<> moveEntry(PublicFolderEntry entry, QString newParentPath);
    QCoro::Task<> deleteEntry(PublicFolderEntry entry);

    // 100 Mo of 1,048,576 bytes; exactly this much is accepted.
    static constexpr qint64 kPublicUploadLimit = 104857600;

private:
    QCoro::Task<> routeAfterUnlock(QString token, PublicLinkMetadata metadata, std::optional<QString> sessionToken);
    QCoro::Task<> list(PublicFolderReady ready, QStringList segments);
    void publishOpenFailure(const std::exception_ptr& error);
    // The folder shown, with the right required checked; throws otherwise.
    PublicFolderReady requireReady(bool PublicLinkRights::*right, const QString& refusal) const;
    QCoro::Task<> uploadWith(PublicFolderReady from, QString fileName, QByteArray bytes, QString filePath);

    PublicConsumerRemoteDatasource& m_datasource;
    PublicDownloadSave m_save;
    const Clock& m_clock;
    // Only the latest listing started may publish its result.
    quint64 m_listGeneration = 0;
};

// The failure a holder publishes for any error: a Failure as it is, anything else as an
// UnknownFailure with its text.
Failure publicFailureOf(const std::exception_ptr& error);

// Whether the share page would open the link on a status screen (a conditional step, an
// expired, revoked, refused or invalid link) rather than unlock it or ask its password:
// the routing of PublicFolderCubit::open, read from the metadata alone.
bool publicLinkOpensOnStatus(const PublicLinkMetadata& metadata, const QDateTime& nowUtc);

} // namespace korvane
