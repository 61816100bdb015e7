#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvane {

class PathRules;

// Which account and drive each sync folder belongs to, kept by the mirror in
// "sync_folder_owners.json" of the application-support folder (never inside a synced
// folder, where it would be uploaded). A folder holds one drive's files only: a new file
// in a folder shared by two drives could not tell which drive it is for. The folder
// carries its owner too, in an extended attribute of its own ("user.korvane.owner"):
// another profile or data folder, whose record does not know the folder, still sees
// that it is another account's and does not take its files for its own drive's.
//   SyncFolderOwners owners(supportDir, PathRules::native());
//   owners.claim("/home/j/Korvane", { "u1", "d-me", true });
//   owners.ownerOf("/home/j/Korvane")->driveId == "d-me"
class SyncFolderOwners {
public:
    static inline const QString fileName = QStringLiteral("sync_folder_owners.json");

    struct Owner {
        QString accountId;
        QString driveId;
        bool personal = false;
        bool operator==(const Owner&) const = default;
    };
    struct Entry {
        QString folder;
        // None for a folder of an earlier version that only lists left-over files.
        std::optional<Owner> owner;
        // Files another drive left in this folder (written there by an earlier version
        // that kept every drive in one folder): never sent as new files of this drive.
        QStringList otherDrivePaths;
    };

    SyncFolderOwners(QString directory, const PathRules& rules);

    static inline const QByteArray markAttribute = QByteArrayLiteral("user.korvane.owner");

    QString filePath() const;
    // The owner the folder itself names, else the one recorded here.
    std::optional<Owner> ownerOf(const QString& folder) const;
    // The owner the folder itself names; none when it names none or the file system keeps
    // no extended attributes.
    static std::optional<Owner> markOf(const QString& folder);
    // The folder recorded for the account's drive, or for its personal drive whatever
    // its id.
    std::optional<QString> folderOf(const QString& accountId, const QString& driveId) const;
    std::optional<QString> personalFolderOf(const QString& accountId) const;
    QStringList foldersOf(const std::optional<QString>& accountId) const;
    // Records the owner, replacing the folder's previous one, here and on the folder (where
    // the file system allows it); false when the record could not be written.
    bool claim(const QString& folder, const Owner& owner);
    QStringList otherDrivePathsIn(const QString& folder) const;
    // Adds paths (kept only below the folder) to the folder's left-over files; the
    // folder keeps the owner it has, or none.
    bool addOtherDrivePaths(const QString& folder, const QStringList& paths);
    // Keeps only the left-over paths for which the test holds.
    bool keepOtherDrivePaths(const QString& folder, const std::function<bool(const QString&)>& keep);

private:
    static void mark(const QString& folder, const Owner& owner);
    // The folder names another owner than the one looked for: another account, or
    // another drive of the account (any drive but a personal one, for a personal drive).
    static bool markedForOther(const QString& folder, const Owner& wanted);
    QList<Entry> read() const;
    bool write(const QList<Entry>& entries) const;
    qsizetype indexOf(const QList<Entry>& entries, const QString& folder) const;

    QString m_directory;
    const PathRules& m_rules;
};

} // namespace korvane
