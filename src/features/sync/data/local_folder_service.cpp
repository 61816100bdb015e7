/*
 * Works out which local folder a drive syncs into, creates it, records its owner and registers it
 * with the desktop. setAccountKey comes first: without a key the path look-ups answer "". The
 * personal folder is derived from the stored preference or the home default, then checked against
 * m_owners; an organization drive's folder is built from that result. takeFolderForDrive stores
 * its choice in m_folderInUse, which currentPath prefers from then on, and ensureExists and
 * openInExplorer act on currentPath. The last methods list or remove the stored preferences and
 * leave folders on disk alone.
 */
#include "features/sync/data/local_folder_service.h"

#include "features/sync/domain/local_name_safety.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/environment.h"
#include "platform_adapter/path_rules.h"
#include "platform_adapter/platform_paths.h"
#include "platform_adapter/preferences.h"
#include "platform_adapter/process_runner.h"
#include "services/explorer/linux_file_manager_service.h"
#include "services/explorer/windows_context_menu_service.h"
#include "services/explorer/windows_shell_namespace_service.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <exception>

namespace korvane {

namespace {

// Longest part a drive's name gives to its folder's name.
constexpr qsizetype kDriveNamePartMax = 64;
// How long the desktop's opener may take to hand a folder to the file manager.
constexpr int kOpenFolderTimeoutMs = 20000;

// The text as one file name: characters a folder name cannot hold become "_", blanks
// are collapsed, leading and trailing dots and blanks go (no "..", no hidden folder);
// "" when nothing usable is left.
QString folderNameSafePart(const QString& text)
{
    // Control characters are replaced before blanks are collapsed, so a tab becomes "_" and not a
    // space: "Acme\tEast" gives "Acme_East".
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString part;
    for (const QChar c : text.normalized(QString::NormalizationForm_C))
        part.append(c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c) ? QLatin1Char('_') : c);
    part = part.simplified();
    const auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    // Dots and blanks may alternate, so both are trimmed in one loop: ". .Acme" gives "Acme".
    while (!part.isEmpty() && trimmable(part.front()))
        part.remove(0, 1);
    // The cut comes before the trailing trim because it can leave a dot or a blank at the new end.
    // The limit counts UTF-16 units, so it may also split a surrogate pair; the orphaned first
    // half is then dropped, leaving 63 units.
    if (part.size() > kDriveNamePartMax) {
        part.truncate(kDriveNamePartMax);
        if (part.back().isHighSurrogate())
            part.chop(1);
    }
    while (!part.isEmpty() && trimmable(part.back()))
        part.chop(1);
    // Tested last, on the text as it would be used, since the trims and the cut may have changed
    // it.
    if (part.isEmpty() || LocalNameSafety::isIllegalName(part))
        return {};
    return part;
}

} // namespace

// Services holds references and one pointer, so the objects behind them must outlive this service.
LocalFolderService::LocalFolderService(Services services)
    : m_services(services)
    , m_owners(services.paths.applicationSupportDir(), services.rules)
{
}

void LocalFolderService::setAccountKey(std::optional<QString> accountKey)
{
    m_accountKey = std::move(accountKey);
    // The folder in use belongs to the account bound before; if it were kept, currentPath would go
    // on answering that account's folder. Binding the same key again clears it too.
    m_folderInUse.reset();
}

QString LocalFolderService::currentPath() const
{
    if (!m_accountKey)
        return {};
    if (m_folderInUse)
        return *m_folderInUse;
    return personalFolder();
}

// Reads m_accountKey without testing it: callers must have checked that an account is bound, as
// personalFolder does.
QString LocalFolderService::accountBasePath() const
{
    const std::optional<QString> stored
        = m_services.preferences.getString(preferenceKey + QLatin1Char('.') + *m_accountKey);
    // A relative folder would follow the process's current folder around; it is
    // treated as not set.
    if (stored && !stored->isEmpty() && m_services.rules.isAbsolute(*stored))
        return *stored;
    return defaultPath();
}

// Claims and creates nothing, so the answer may change once another account claims the folder;
// takeFolderForDrive makes it lasting.
QString LocalFolderService::personalFolder() const
{
    if (!m_accountKey)
        return {};
    const QString account = *m_accountKey;
    const QString base = accountBasePath();
    const std::optional<SyncFolderOwners::Owner> owner = m_owners.ownerOf(base);
    // No owner: a folder of an earlier version, which the first account adopts. A folder
    // of one of the account's organization drives stays that drive's: the personal drive
    // taking it would send the organization's files to the personal drive as new ones.
    if (!owner || (owner->accountId == account && owner->personal))
        return base;
    if (const std::optional<QString> recorded = m_owners.personalFolderOf(account))
        return *recorded;
    // Reached when the base belongs to another account or to an organization drive. With "Korvane"
    // taken, "Korvane (2)" is tried next.
    return firstFree(base, [this, &account](const QString& folder) {
        const std::optional<SyncFolderOwners::Owner> taker = m_owners.ownerOf(folder);
        // An unowned folder must be absent or empty here, a stricter test than for the base, which
        // is adopted with its content.
        return taker ? taker->accountId == account && taker->personal : unclaimedAndEmpty(folder);
    });
}

QString LocalFolderService::takeFolderForDrive(const QString& driveId, const QString& driveName, bool personal)
{
    if (!m_accountKey)
        return {};
    const QString account = *m_accountKey;
    const PathRules& rules = m_services.rules;
    QString folder;
    if (personal) {
        folder = personalFolder();
    } else if (const std::optional<QString> recorded = m_owners.folderOf(account, driveId)) {
        // The recorded folder wins whatever driveName says now, so renaming a drive does not move
        // its folder.
        folder = *recorded;
    } else {
        // Serves as the place and name to build on; the personal folder itself is neither created
        // nor claimed here.
        const QString personalPath = personalFolder();
        QString parent = rules.parent(personalPath);
        QString personalName = rules.fileName(personalPath);
        // A personal folder at a volume's root has no folder to stand beside.
        if (parent.isEmpty() || personalName.isEmpty()) {
            parent = m_services.paths.userProfileDir();
            personalName = QStringLiteral("Korvane");
        }
        const QString named = rules.join(parent, driveFolderName(personalName, driveName, driveId));
        // The name is made safe already; a name that still climbed out of the parent
        // falls back to the drive-less word.
        const QString candidate = rules.equals(rules.parent(named), parent)
            ? named
            : rules.join(parent, driveFolderName(personalName, QString(), QString()));
        // Two drives of the same name stay apart: the second "Korvane - Acme" finds the first
        // one's driveId on it and gets "Korvane - Acme (2)".
        folder = firstFree(candidate, [this, &account, &driveId](const QString& at) {
            const std::optional<SyncFolderOwners::Owner> taker = m_owners.ownerOf(at);
            return taker ? taker->accountId == account && taker->driveId == driveId : unclaimedAndEmpty(at);
        });
    }
    // A failure to create or to claim is logged and no more: the path still becomes the folder in
    // use and is returned, so a non-empty result does not prove that the folder exists.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        qCWarning(lcLocalSync) << "dossier de synchronisation du drive non cree:" << folder;
    if (!m_owners.claim(folder, { account, driveId, personal }))
        qCWarning(lcLocalSync) << "proprietaire du dossier non enregistre:" << folder;
    m_folderInUse = folder;
    return folder;
}

QStringList LocalFolderService::driveSyncPaths(bool allAccounts) const
{
    if (allAccounts)
        return m_owners.foldersOf(std::nullopt);
    // An unbound key must stop here: passed on, it would be the same std::nullopt that asks for
    // the folders of all accounts.
    if (!m_accountKey)
        return {};
    return m_owners.foldersOf(m_accountKey);
}

QString LocalFolderService::driveFolderName(
    const QString& personalName, const QString& driveName, const QString& driveId)
{
    QString part = folderNameSafePart(driveName);
    if (part.isEmpty())
        part = folderNameSafePart(driveId);
    if (part.isEmpty())
        part = QStringLiteral("Organisation");
    const QString name = personalName + QStringLiteral(" - ") + part;
    // The whole name is tested again because personalName has not gone through folderNameSafePart;
    // the fixed name used instead drops it.
    return LocalNameSafety::isIllegalName(name) ? QStringLiteral("Korvane - Organisation") : name;
}

QString LocalFolderService::numberedName(const QString& name, int number)
{
    return name + QStringLiteral(" (%1)").arg(number);
}

// The number is added at the end of the full path, so folder must not end with a separator.
// Nothing is reserved: the caller has to claim the result.
QString LocalFolderService::firstFree(const QString& folder, const std::function<bool(const QString&)>& accepts) const
{
    if (accepts(folder))
        return folder;
    constexpr int kMaxNumber = 1000;
    // Tries "Korvane", then "Korvane (2)" up to "Korvane (1000)"; past that a random UUID is
    // appended and accepts is not asked.
    for (int number = 2; number <= kMaxNumber; ++number) {
        const QString candidate = numberedName(folder, number);
        if (accepts(candidate))
            return candidate;
    }
    // Never someone else's folder, however many there are.
    return folder + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool LocalFolderService::unclaimedAndEmpty(const QString& folder) const
{
    if (m_owners.ownerOf(folder))
        return false;
    const QFileInfo info(folder);
    // Hidden and system entries count as content, so a folder holding just a dot file is refused,
    // as is a plain file at that path.
    return !info.exists() || (info.isDir() && QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

QString LocalFolderService::defaultPath() const
{
    // The same for all accounts of this user, which is why personalFolder checks the owner before
    // using it.
    return m_services.rules.join(m_services.paths.userProfileDir(), QStringLiteral("Korvane"));
}

std::optional<QString> LocalFolderService::applicationIcon() const
{
    const PathRules& rules = m_services.rules;
    const QString executableDir = rules.parent(m_services.environment.executablePath());
    if (executableDir.isEmpty())
        return std::nullopt;
    const QString bundled = rules.normalize(
        rules.join(rules.join(executableDir, QStringLiteral("data")), QStringLiteral("app_icon.ico")));
    // When no icon lies in "data" beside the executable, it is looked for five levels up, in a
    // source tree: from /a/b/c/d/e/f that is /a/windows/runner/resources/app_icon.ico.
    QString source = executableDir;
    for (const char* part : { "..", "..", "..", "..", "..", "windows", "runner", "resources", "app_icon.ico" })
        source = rules.join(source, QString::fromLatin1(part));
    for (const QString& candidate : { bundled, rules.normalize(source) }) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

QCoro::Task<> LocalFolderService::ensureExists()
{
    // Taken once, before the first co_await, so that all registrations get the same path even if
    // the account changes while this is suspended.
    const QString path = currentPath();
    if (!m_accountKey || path.isEmpty())
        co_return;
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        qCWarning(lcLocalSync) << "dossier de synchronisation non cree:" << path;
    const std::optional<QString> icon = applicationIcon();
    const QString executable = m_services.environment.executablePath();
    // Each registration has its own try block, so an exception from the navigation pane entry does
    // not keep the context menu from being registered.
    try {
        const bool registered = co_await m_services.shellNamespace.registerEntry(path, icon);
        if (!registered)
            qCInfo(lcLocalSync) << "entree du volet de navigation non enregistree";
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "entree du volet de navigation en echec:" << error.what();
    }
    try {
        const bool registered = co_await m_services.contextMenu.registerVerbs(executable, path, icon);
        if (!registered)
            qCInfo(lcLocalSync) << "menu contextuel non enregistre";
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "menu contextuel en echec:" << error.what();
    }
    if (m_services.fileManagers && !m_services.fileManagers->registerFolder(executable, path, icon))
        qCInfo(lcLocalSync) << "entrees du gestionnaire de fichiers incompletes";
}

RevealCommand LocalFolderService::revealCommandFor(const QString& path)
{
    // The switch and the path form a single argument, such as "/select,C:\Korvane\a.txt".
    return { QStringLiteral("explorer"), { QStringLiteral("/select,") + path } };
}

QCoro::Task<bool> LocalFolderService::revealInExplorer(QString path)
{
    if (path.isEmpty())
        co_return false;
    RevealCommand command = revealCommandFor(path);
    QCoro::Task<bool> shown = runFileManager(std::move(command.executable), std::move(command.arguments));
    const bool revealed = co_await std::move(shown);
    co_return revealed;
}

QCoro::Task<bool> LocalFolderService::openInExplorer()
{
    const QString path = currentPath();
    if (path.isEmpty())
        co_return false;
    // Only Explorer resolves the navigation-pane entry's class id; the file manager
    // standing in for it elsewhere opens folders by their path alone.
    bool byClassId = false;
#ifdef Q_OS_WIN
    const bool registered = co_await m_services.shellNamespace.isRegistered();
    byClassId = registered;
#endif
    // Without a registered entry the plain path is opened, so a failed registration in
    // ensureExists does not prevent opening the folder.
    const QString target = byClassId ? QStringLiteral("shell:::") + WindowsShellNamespaceService::classId : path;
    QCoro::Task<bool> opening = runFileManager(QStringLiteral("explorer.exe"), { target });
    const bool opened = co_await std::move(opening);
    co_return opened;
}

// The arguments are taken by value so that the coroutine's frame owns them while it is suspended.
// On Windows true means that the process started, elsewhere that it ended successfully within the
// timeout.
QCoro::Task<bool> LocalFolderService::runFileManager(QString program, QStringList arguments)
{
#ifdef Q_OS_WIN
    // Explorer's exit code says nothing of whether the window opened.
    co_return m_services.processes.startDetached(program, arguments);
#else
    // The desktop's opener starts, then fails when no file manager takes folders: only
    // its exit code tells, and the user must hear of it rather than see nothing happen.
    QCoro::Task<ProcessResult> opening = m_services.processes.run(program, arguments, kOpenFolderTimeoutMs);
    const ProcessResult opened = co_await std::move(opening);
    co_return opened.succeeded();
#endif
}

QCoro::Task<> LocalFolderService::clearStoredPathForActiveAccount()
{
    // Removes the preference alone: a folder already in use stays in use, and the next look-up of
    // the base falls back to defaultPath.
    if (m_accountKey)
        m_services.preferences.remove(preferenceKey + QLatin1Char('.') + *m_accountKey);
    co_return;
}

QStringList LocalFolderService::storedPathKeys() const
{
    QStringList keys;
    const QString prefix = preferenceKey + QLatin1Char('.');
    for (const QString& key : m_services.preferences.keys()) {
        // The prefix includes the dot, so a longer key such as "korvane.local_sync_path_old" does
        // not match. The bare key, without an account, does.
        if (key == preferenceKey || key.startsWith(prefix))
            keys.append(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

QCoro::Task<> LocalFolderService::clearAllStoredPaths()
{
    // storedPathKeys returns its own list, so removing keys does not disturb the loop.
    for (const QString& key : storedPathKeys())
        m_services.preferences.remove(key);
    co_return;
}

QStringList LocalFolderService::allStoredSyncPaths() const
{
    QStringList paths;
    for (const QString& key : storedPathKeys()) {
        const std::optional<QString> value = m_services.preferences.getString(key);
        // Blank values and exact duplicates are left out; relative paths are kept, although
        // accountBasePath ignores them.
        if (value && !value->trimmed().isEmpty() && !paths.contains(*value))
            paths.append(*value);
    }
    return paths;
}

} // namespace korvane
