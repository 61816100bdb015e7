#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

namespace korvane {

class LocalFolderService;
class LocalMirrorJournalStore;
class PathRules;
struct Drive;

// Each drive's files live in a folder of their own. Gives the mirror the folder of the
// drive it follows, and tells it which paths in that folder are another drive's: an
// earlier version wrote every drive into one folder, and those files are not this
// drive's to send.
class DriveFolderFollower {
public:
    DriveFolderFollower(LocalFolderService& folders, LocalMirrorJournalStore& journal, const PathRules& rules);

    // The drive's own folder, taken for it; empty when there is none.
    QString takeFolderFor(const Drive& drive);
    // Remembers, for the other folder that holds them, paths of this drive's records that
    // lie outside its folder, so that that folder's drive never sends them as its own.
    void rememberOutside(const QStringList& outside, const QString& syncRoot);
    // The other drives' paths in the folder, as remembered and as their journals hold them.
    QCoro::Task<QSet<QString>> readOtherDrivePaths(QString driveId, QString root);
    void setOtherDrivePaths(QSet<QString> paths, const QString& root);
    void clearOtherDrivePaths() { m_otherDrivePaths.clear(); }
    // The path, or one of its folders below the sync folder, is another drive's.
    bool fromOtherDrive(const QString& path, const QString& syncRoot) const;

private:
    LocalFolderService& m_folders;
    LocalMirrorJournalStore& m_journal;
    const PathRules& m_rules;
    QSet<QString> m_otherDrivePaths;
};

} // namespace korvane
