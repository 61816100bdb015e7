#include "services/cleanup/folder_deletion_policy.h"

#include "platform_adapter/path_rules.h"

#include <utility>

namespace korvane {

namespace {

// Below the profile, on either system; a folder above one of them is refused too
// ("AppData" above "AppData/Local", ".local" above ".local/share").
const QStringList kWellKnownUserFolders = {
    QStringLiteral("Desktop"),
    QStringLiteral("Documents"),
    QStringLiteral("Downloads"),
    QStringLiteral("Pictures"),
    QStringLiteral("Music"),
    QStringLiteral("Videos"),
    QStringLiteral("Public"),
    QStringLiteral("Templates"),
    QStringLiteral("Favorites"),
    QStringLiteral("Contacts"),
    QStringLiteral("Links"),
    QStringLiteral("Saved Games"),
    QStringLiteral("Searches"),
    QStringLiteral("3D Objects"),
    QStringLiteral("OneDrive"),
    QStringLiteral("AppData/Local"),
    QStringLiteral("AppData/LocalLow"),
    QStringLiteral("AppData/Roaming"),
    QStringLiteral(".config"),
    QStringLiteral(".local/share"),
    QStringLiteral(".local/state"),
    QStringLiteral(".cache"),
    QStringLiteral(".ssh"),
    QStringLiteral(".gnupg"),
};

// First folders below a root that belong to the system, on either system.
const QStringList kSystemFolders = {
    QStringLiteral("Windows"),
    QStringLiteral("Program Files"),
    QStringLiteral("Program Files (x86)"),
    QStringLiteral("ProgramData"),
    QStringLiteral("System Volume Information"),
    QStringLiteral("$Recycle.Bin"),
    QStringLiteral("Recovery"),
    QStringLiteral("Boot"),
    QStringLiteral("PerfLogs"),
    QStringLiteral("bin"),
    QStringLiteral("boot"),
    QStringLiteral("dev"),
    QStringLiteral("etc"),
    QStringLiteral("lib"),
    QStringLiteral("lib32"),
    QStringLiteral("lib64"),
    QStringLiteral("libx32"),
    QStringLiteral("opt"),
    QStringLiteral("proc"),
    QStringLiteral("run"),
    QStringLiteral("sbin"),
    QStringLiteral("srv"),
    QStringLiteral("sys"),
    QStringLiteral("usr"),
    QStringLiteral("var"),
    QStringLiteral("snap"),
};

// An absolute path on a local drive whose every name the rules accept and whose ".."
// never climbs above its root: what normalising can be trusted with. Network shares
// and device paths (roots starting with two separators) are not.
bool isNormalisableLocalPath(const QString& path, const PathRules& rules)
{
    for (const QChar c : path) {
        if (c.unicode() < 32)
            return false;
    }
    if (!rules.isAbsolute(path))
        return false;
    const QString rootText = rules.root(path);
    if (rootText.startsWith(QLatin1String("\\\\")))
        return false;
    int depth = 0;
    QString name;
    const auto takeName = [&]() {
        const QString current = std::exchange(name, QString());
        if (current.isEmpty() || current == QLatin1String("."))
            return true;
        if (current == QLatin1String("..")) {
            if (depth == 0)
                return false;
            --depth;
            return true;
        }
        ++depth;
        return rules.isValidFileName(current);
    };
    for (qsizetype i = rootText.size(); i < path.size(); ++i) {
        if (!rules.isSeparator(path.at(i))) {
            name.append(path.at(i));
        } else if (!takeName()) {
            return false;
        }
    }
    return takeName();
}

bool coversAnyOf(const QString& path, const QStringList& folders, const PathRules& rules)
{
    for (const QString& folder : folders) {
        if (rules.equals(path, folder) || rules.isInside(folder, path))
            return true;
    }
    return false;
}

} // namespace

FolderDeletionPolicy::FolderDeletionPolicy(const PathRules& rules, QString userProfile, QStringList protectedFolders)
    : m_rules(rules)
    , m_userProfile(std::move(userProfile))
{
    for (const QString& folder : protectedFolders) {
        if (isNormalisableLocalPath(folder, m_rules))
            m_protectedFolders.append(m_rules.normalize(folder));
    }
}

bool FolderDeletionPolicy::allows(const QString& path) const
{
    if (path.trimmed().isEmpty() || m_userProfile.trimmed().isEmpty())
        return false;
    if (!isNormalisableLocalPath(path, m_rules) || !isNormalisableLocalPath(m_userProfile, m_rules))
        return false;
    const QString folder = m_rules.normalize(path);
    const QString profile = m_rules.normalize(m_userProfile);
    const QStringList components = m_rules.components(folder);
    // A root has no component; one component is a folder right under a root.
    if (components.size() < 2 || m_rules.components(profile).isEmpty())
        return false;
    // Refuses the profile, everything above it and everything beside it.
    if (!m_rules.isInside(folder, profile))
        return false;
    if (kSystemFolders.contains(components.first(), m_rules.caseSensitivity()))
        return false;
    QStringList wellKnown;
    for (const QString& relative : kWellKnownUserFolders)
        wellKnown.append(m_rules.normalize(m_rules.join(profile, relative)));
    if (coversAnyOf(folder, wellKnown, m_rules))
        return false;
    return !coversAnyOf(folder, m_protectedFolders, m_rules);
}

bool FolderDeletionPolicy::isSafeToDeleteFolder(const QString& path, const QString& userProfile, const PathRules& rules)
{
    return FolderDeletionPolicy(rules, userProfile).allows(path);
}

} // namespace korvane
