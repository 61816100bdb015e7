#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

class PathRules;

// Which folders a cleanup may delete with everything below them: a sync folder the
// user chose, never a place whose loss would hurt. A pure test of the texts; the caller
// checks the disk itself (links, the resolved path) before deleting.
//   const FolderDeletionPolicy policy(PathRules::windows(), "C:\\Users\\alice");
//   policy.allows("C:\\Users\\alice\\Korvane") == true
//   policy.allows("C:\\Users\\alice\\Documents") == false
class FolderDeletionPolicy {
public:
    // protectedFolders: folders that must survive, with everything above them (the
    // application's own data and configuration, the documents folder).
    FolderDeletionPolicy(const PathRules& rules, QString userProfile, QStringList protectedFolders = {});

    // True only for a folder strictly inside the user's profile, at least two levels
    // below its root, that the rules can normalise. Refused: a blank path; a path that is
    // relative, on a network share or a device ("\\server\share", "\\?\"), climbs above
    // its root with "..", or holds a name the rules reject; a root; the profile and
    // everything above it; a well-known user folder (Documents, Desktop, AppData, .config
    // and the like) or a folder above one; a protected folder or a folder above one; a
    // system folder (Windows, Program Files, /usr, /etc and the like); and everything when
    // the profile is unknown (blank, relative or a root).
    bool allows(const QString& path) const;

    // The test above without protected folders.
    static bool isSafeToDeleteFolder(const QString& path, const QString& userProfile, const PathRules& rules);

private:
    const PathRules& m_rules;
    QString m_userProfile;
    QStringList m_protectedFolders;
};

} // namespace korvane
