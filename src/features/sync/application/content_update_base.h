#pragma once

#include "data_engine/local_mirror_journal_store.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

// What the outbox asks the local mirror around a content update of a mirrored file. The
// service replaces content without any condition, so the version an edit was made on is
// known only here: an update is sent only while the service still holds that version.
class ContentUpdateBase {
public:
    virtual ~ContentUpdateBase() = default;

    // The service's content hash of the version this client last wrote, pushed or
    // synced at the path; none when the mirror knows of none.
    virtual QCoro::Task<std::optional<QString>> baseHash(QString driveId, QString localPath) = 0;
    // Where the item's file is now: the path an edit was recorded at, unless the file
    // has since moved with its item (a rename or move from the service, applied here).
    virtual QString currentPath(QString driveId, QString itemId, QString localPath) = 0;
    // The service now holds the bytes sent from the path, under that hash. The answer is
    // the mirror's row of the file as sent, for the outbox to write with the entry's end;
    // none when the path is not the item's file in this drive's mirror.
    virtual std::optional<LocalMirrorRecord> contentPushed(
        QString driveId, QString localPath, QString itemId, std::optional<QString> contentHash)
        = 0;
    // The service now holds the bytes sent from the path, under that hash, but the file
    // changed while they were read: they are the base of the next update, never the
    // file's synced state, so the file counts as edited until it goes again (the row
    // answered holds no size and time a file can have).
    virtual std::optional<LocalMirrorRecord> contentPushedWhileChanged(
        QString driveId, QString localPath, QString itemId, std::optional<QString> contentHash)
        = 0;
    // The service moved on since the base: the local bytes go aside under a conflict name
    // (and to the service as a new file), leaving the path to the service's version.
    // False when they could not be moved: they stay where they are.
    virtual QCoro::Task<bool> keepLocalAsConflict(QString driveId, QString localPath) = 0;
    // Bytes the service held for a moment and an update from the path replaced, fetched
    // into `versionFile` (a hidden partial file beside the local file) with that SHA-256:
    // they go beside the file under the same conflict name (and to the service as a new
    // file), moved there from `versionFile`. False when they could not be placed there.
    // The caller removes `versionFile` afterwards, whatever became of it.
    virtual QCoro::Task<bool> keepReplacedAsConflict(
        QString driveId, QString localPath, QString versionFile, QString sha256)
        = 0;

protected:
    ContentUpdateBase() = default;
    ContentUpdateBase(const ContentUpdateBase&) = default;
    ContentUpdateBase& operator=(const ContentUpdateBase&) = default;
};

} // namespace korvane
