#pragma once

#include "features/files/data/drive_item_dto.h"

#include <QCoroTask>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

namespace korvane {

class MirrorDownloader;
class MirrorPathGuard;
class PathRules;
struct MirrorState;

// The pull's conflict copies: a local file whose bytes a download would lose is moved
// aside under a conflict name, the service's version is written beside a locally edited
// file, and a download that finds its path taken is put in place beside the newcomer.
// Every copy made lies complete before `keptAside` hears of it.
class PullConflictCopies {
public:
    // Size and modification time of a file as the mirror left it (none: no file).
    using Fingerprint = std::optional<std::pair<qint64, qint64>>;

    struct Context {
        MirrorState& state;
        MirrorDownloader& downloader;
        const MirrorPathGuard& guard;
        const PathRules& rules;
        QString driveId;
        // False once the pull is abandoned: the copies then throw PullAbandoned.
        std::function<bool()> stillWanted;
        std::function<void(const QString& path)> keptAside;
        std::function<bool(const QString& path)> localChangeWaiting;
    };

    explicit PullConflictCopies(Context context);

    // The file's SHA-256, or nothing (logged) when it cannot be read.
    QCoro::Task<std::optional<QString>> readableHash(QString path);
    // Moves the file holding `localHash` to its conflict name; false when it stays.
    bool moveAside(const QString& path, const QString& localHash);
    // For a file this process uploaded, of the item's length: true when it stays in place
    // (the service's bytes, unreadable, or a change of it waiting), false when its bytes
    // differed and were moved aside for the download.
    QCoro::Task<bool> holdsServerBytes(DriveItemDto item, QString path);
    // A download that was to create the file found one at its path: moves it aside as a
    // conflict copy (kept and sent) and puts the downloaded bytes in its place. Nothing
    // when they could not be placed (the partial file is dropped then).
    QCoro::Task<std::optional<Fingerprint>> placeBesideNewcomer(DriveItemDto item, QString path);
    // True when the service's version lies beside the file (written now or before).
    QCoro::Task<bool> writeConflictCopy(DriveItemDto item, QString path);

private:
    void checkWanted() const;

    Context m_context;
};

} // namespace korvane
