/*
 * Builds the registry values of a cascading Explorer menu as a plain list, then writes or deletes
 * them through reg.exe. registrationOperations() touches nothing and gives no list for an unusable
 * path, so registerVerbs() can stop before the registry changes. Otherwise that method clears the
 * old keys with unregister() and writes the list in order. Both sides take their key names from
 * the same helpers, so the menu keys that are written are also the ones that get deleted.
 */
#include "services/explorer/windows_context_menu_service.h"

#include "core/intents/shell_action.h"
#include "services/explorer/context_menu_verbs.h"
#include "services/explorer/reg_exe.h"
#include "services/explorer/registry_path.h"

#include <QStringList>

namespace korvane {

namespace {

const QStringList& contextMenuBases()
{
    static const QStringList bases { QStringLiteral("*"), QStringLiteral("Directory") };
    return bases;
}

// The entry, then the two keys of an earlier layout of the menu.
const QStringList& contextMenuEntryNames()
{
    // Registration writes only the first name, while unregister() deletes all of them. A renamed
    // entry therefore goes in front, and its old name must stay in the list to be cleaned up.
    static const QStringList names { QStringLiteral("Korvane"), QStringLiteral("KorvaneShare"),
        QStringLiteral("KorvaneCopyLink") };
    return names;
}

QString contextMenuShellKey(const QString& base)
{
    return QStringLiteral("HKCU\\Software\\Classes\\") + base + QStringLiteral("\\shell\\");
}

RegistryOperation contextMenuValue(QString key, QString name, QString data)
{
    return RegistryOperation { std::move(key), std::move(name), QStringLiteral("REG_SZ"), std::move(data) };
}

} // namespace

WindowsContextMenuService::WindowsContextMenuService(ProcessRunner& runner)
    : m_runner(runner)
{
}

std::optional<QList<RegistryOperation>> WindowsContextMenuService::registrationOperations(
    const QString& executablePath, const QString& syncFolder, const std::optional<QString>& iconPath)
{
    const std::optional<QString> exe = registryPath(executablePath);
    const std::optional<QString> folder = registryPath(syncFolder);
    const bool hasIcon = iconPath && !iconPath->isEmpty();
    // Without an icon the executable's path serves. An icon that is given but unusable is not
    // replaced by it: the whole call then gives nothing.
    const std::optional<QString> icon = hasIcon ? registryPath(*iconPath) : exe;
    if (!exe || !folder || !icon)
        return std::nullopt;

    const QChar quote = QLatin1Char('"');
    // Explorer's test that the item's display path starts with the folder and a backslash.
    const QString condition
        = QStringLiteral("System.ItemPathDisplay:~< ") + quote + *folder + QLatin1Char('\\') + quote;

    QList<RegistryOperation> operations {
        contextMenuValue(applicationKey, QStringLiteral("ExePath"), *exe),
        contextMenuValue(applicationKey, QStringLiteral("SyncFolder"), *folder + QLatin1Char('\\')),
    };
    for (const QString& base : contextMenuBases()) {
        const QString entry = contextMenuShellKey(base) + contextMenuEntryNames().first();
        // The SubCommands value makes the entry a cascade whose items Explorer reads from the
        // entry's own shell subkey, where the loop below puts the verbs.
        operations << contextMenuValue(entry, QStringLiteral("MUIVerb"), QStringLiteral("Korvane"))
                   << contextMenuValue(entry, QStringLiteral("Icon"), *icon)
                   << contextMenuValue(entry, QStringLiteral("AppliesTo"), condition)
                   << contextMenuValue(entry, QStringLiteral("SubCommands"), QString());
        int position = 0;
        for (const ContextMenuVerb& verb : contextMenuVerbs()) {
            // Explorer shows the verbs sorted by key name, so the number fixes their order. Steps
            // of two give 02, 04 and so on, which leaves room between neighbours; without the
            // leading zero "10" would sort before "2". A first verb whose flag is "--open" would
            // get the key "02_open".
            position += 2;
            const QString flag = shellActionFlag(verb.action);
            const QString verbKey = entry + QStringLiteral("\\shell\\")
                + QStringLiteral("%1_").arg(position, 2, 10, QLatin1Char('0')) + flag.mid(2);
            // The quotes keep paths with spaces in one piece. The "%1" is not filled in here: it
            // reaches the registry as it stands, and Explorer puts the clicked path in its place.
            const QString command = quote + *exe + quote + QLatin1Char(' ') + flag + QStringLiteral(" \"%1\"");
            operations << contextMenuValue(verbKey, QStringLiteral("MUIVerb"), verb.label)
                       << contextMenuValue(verbKey, QStringLiteral("Icon"), *icon)
                       << contextMenuValue(verbKey + QStringLiteral("\\command"), QString(), command);
        }
    }
    return operations;
}

QCoro::Task<bool> WindowsContextMenuService::registerVerbs(
    QString executablePath, QString syncFolder, std::optional<QString> iconPath)
{
    // The list is built before anything is deleted, so an unusable path leaves an existing
    // registration as it was.
    std::optional<QList<RegistryOperation>> operations = registrationOperations(executablePath, syncFolder, iconPath);
    if (!operations)
        co_return false;
    // Clearing first removes subkeys of verbs that are no longer in the list, which writing alone
    // would leave in the menu. A failed delete does not stop the writing.
    const bool removed = co_await unregister();
    Q_UNUSED(removed);
    RegExe reg(m_runner);
    const bool written = co_await reg.writeAll(std::move(*operations));
    co_return written;
}

QCoro::Task<bool> WindowsContextMenuService::unregister()
{
    RegExe reg(m_runner);
    bool allDeleted = true;
    for (const QString& base : contextMenuBases()) {
        for (const QString& name : contextMenuEntryNames()) {
            const QString key = contextMenuShellKey(base) + name;
            const bool deleted = co_await reg.deleteKey(key);
            // The delete is awaited in its own statement, not inside the condition, so one failure
            // does not skip the keys that follow.
            allDeleted = allDeleted && deleted;
        }
    }
    const bool applicationKeyDeleted = co_await reg.deleteKey(applicationKey);
    co_return allDeleted&& applicationKeyDeleted;
}

} // namespace korvane
