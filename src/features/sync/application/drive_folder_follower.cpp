/*
 * Gives drives their local folders and keeps their files apart where those folders overlap on
 * disk. Paths belonging to other drives are gathered by readOtherDrivePaths, installed by
 * setOtherDrivePaths and then consulted by fromOtherDrive, which answers false while the set is
 * empty. In the other direction, rememberOutside records paths under the other folders they lie
 * in.
 */
#include "features/sync/application/drive_folder_follower.h"

#include "data_engine/local_mirror_journal_store.h"
#include "features/drives/domain/drive.h"
#include "features/drives/domain/drive_type.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/data/sync_folder_owners.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"

#include <QFileInfo>
#include <exception>
#include <optional>
#include <utility>

namespace korvane {

DriveFolderFollower::DriveFolderFollower(
    LocalFolderService& folders, LocalMirrorJournalStore& journal, const PathRules& rules)
    : m_folders(folders)
    , m_journal(journal)
    , m_rules(rules)
{
}

QString DriveFolderFollower::takeFolderFor(const Drive& drive)
{
    // Someone else's personal drive, shared with the account, is not the account's own.
    const std::optional<QString> account = m_folders.accountKey();
    // An empty owner counts as the account's own. With an owner u2, the result is false both for
    // account u1 and when no account is known.
    const bool personal = drive.type == DriveType::personal
        && (drive.ownerUserId.isEmpty() || (account && drive.ownerUserId == *account));
    return m_folders.takeFolderForDrive(drive.id, drive.name, personal);
}

bool DriveFolderFollower::fromOtherDrive(const QString& path, const QString& syncRoot) const
{
    if (m_otherDrivePaths.isEmpty() || syncRoot.isEmpty())
        return false;
    // Climbs from the path through its parents, so a listed folder covers all below it: with /s/a
    // listed under root /s, /s/a/b/c.txt matches at the third step.
    for (QString at = path; m_rules.isInside(at, syncRoot); at = m_rules.parent(at)) {
        if (m_otherDrivePaths.contains(at))
            return true;
    }
    return false;
}

void DriveFolderFollower::rememberOutside(const QStringList& outside, const QString& syncRoot)
{
    QStringList folders = m_folders.driveSyncPaths(true);
    folders.append(m_folders.personalFolder());
    for (const QString& folder : folders) {
        if (folder.isEmpty() || m_rules.equals(folder, syncRoot))
            continue;
        QStringList inside;
        for (const QString& path : outside) {
            // Where folders are nested, a path is recorded under each one that contains it.
            if (m_rules.isInside(path, folder))
                inside.append(path);
        }
        if (!inside.isEmpty() && !m_folders.owners().addOtherDrivePaths(folder, inside))
            qCWarning(lcLocalSync) << "fichiers d'un autre drive non retenus:" << folder;
    }
}

QCoro::Task<QSet<QString>> DriveFolderFollower::readOtherDrivePaths(QString driveId, QString root)
{
    SyncFolderOwners& owners = m_folders.owners();
    owners.keepOtherDrivePaths(root, [](const QString& path) { return QFileInfo::exists(path); });
    QStringList paths = owners.otherDrivePathsIn(root);
    try {
        const QStringList mapped = co_await m_journal.pathsOfOtherDrivesBelow(driveId, root);
        paths.append(mapped);
    } catch (const std::exception& error) {
        // An unreadable journal does not fail the call: the recorded paths alone are returned.
        qCWarning(lcLocalSync) << "journal des autres drives illisible:" << error.what();
    }
    co_return QSet<QString>(paths.cbegin(), paths.cend());
}

void DriveFolderFollower::setOtherDrivePaths(QSet<QString> paths, const QString& root)
{
    m_otherDrivePaths = std::move(paths);
    // The root must not stay listed: fromOtherDrive climbs towards it, and a match there would
    // make the whole folder foreign.
    m_otherDrivePaths.remove(root);
    if (!m_otherDrivePaths.isEmpty())
        qCInfo(lcLocalSync) << m_otherDrivePaths.size() << "chemins d'autres drives ignores dans" << root;
}

} // namespace korvane
