/*
 * Builds the registry values of a navigation pane entry for the sync folder, and writes, deletes
 * or looks for them through reg.exe. registrationOperations() only makes the list, so
 * registerEntry() can refuse an unusable path before anything runs. The class key describes the
 * entry, the desktop key makes Explorer list it, and the values under the hidden-icon keys keep it
 * off the desktop. Registration and removal take these keys from the same helpers.
 */
#include "services/explorer/windows_shell_namespace_service.h"

#include "services/explorer/reg_exe.h"
#include "services/explorer/registry_path.h"

namespace korvane {

namespace {

const QString kNamespaceExplorerKey = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\");

QString namespaceDesktopKey()
{
    // The subkey's name is the class id itself, which is how Explorer gets from this list to the
    // class key.
    return kNamespaceExplorerKey + QStringLiteral("Desktop\\NameSpace\\") + WindowsShellNamespaceService::classId;
}

const QStringList& namespaceHiddenIconKeys()
{
    static const QStringList keys {
        kNamespaceExplorerKey + QStringLiteral("HideDesktopIcons\\NewStartPanel"),
        kNamespaceExplorerKey + QStringLiteral("HideDesktopIcons\\ClassicStartMenu"),
    };
    return keys;
}

} // namespace

WindowsShellNamespaceService::WindowsShellNamespaceService(ProcessRunner& runner)
    : m_runner(runner)
{
}

std::optional<QList<RegistryOperation>> WindowsShellNamespaceService::registrationOperations(
    const QString& syncFolder, const std::optional<QString>& iconPath)
{
    const std::optional<QString> folder = registryPath(syncFolder);
    const bool hasIcon = iconPath && !iconPath->isEmpty();
    // No icon gives a present but empty string, so the check below fails only for an icon that was
    // given and cannot be used.
    const std::optional<QString> icon = hasIcon ? registryPath(*iconPath) : std::optional<QString>(QString());
    if (!folder || !icon)
        return std::nullopt;

    const QString sz = QStringLiteral("REG_SZ");
    const QString expandSz = QStringLiteral("REG_EXPAND_SZ");
    const QString dword = QStringLiteral("REG_DWORD");
    // REG_EXPAND_SZ would turn "%NAME%" in the folder's name into a variable's value.
    const QString targetType = folder->contains(QLatin1Char('%')) ? sz : expandSz;
    const QString& c = classKey;
    // The class's values come before the desktop key, so Explorer is not pointed at the class
    // before they have been written. The library path is REG_EXPAND_SZ because %systemroot% has to
    // be expanded when it is read. QString::number(66, 16) gives "42", so SortOrderIndex is
    // written as 0x42.
    QList<RegistryOperation> operations {
        { c, QString(), sz, QStringLiteral("Korvane") },
        { c, QStringLiteral("System.IsPinnedToNamespaceTree"), dword, QStringLiteral("0x1") },
        { c, QStringLiteral("SortOrderIndex"), dword, QStringLiteral("0x") + QString::number(66, 16) },
        { c + QStringLiteral("\\InProcServer32"), QString(), expandSz,
            QStringLiteral("%systemroot%\\system32\\shell32.dll") },
        { c + QStringLiteral("\\InProcServer32"), QStringLiteral("ThreadingModel"), sz, QStringLiteral("Both") },
        { c + QStringLiteral("\\Instance"), QStringLiteral("CLSID"), sz,
            QStringLiteral("{0E5AAE11-A475-4c5b-AB00-C66DE400274E}") },
        { c + QStringLiteral("\\Instance\\InitPropertyBag"), QStringLiteral("Attributes"), dword,
            QStringLiteral("0x11") },
        { c + QStringLiteral("\\Instance\\InitPropertyBag"), QStringLiteral("TargetFolderPath"), targetType, *folder },
        { c + QStringLiteral("\\ShellFolder"), QStringLiteral("FolderValueFlags"), dword, QStringLiteral("0x28") },
        { c + QStringLiteral("\\ShellFolder"), QStringLiteral("Attributes"), dword, QStringLiteral("0xf080004d") },
        { namespaceDesktopKey(), QString(), sz, QStringLiteral("Korvane") },
    };
    // A value named after the class id and set to 1 hides that icon on the desktop, where the
    // desktop key would otherwise show it as well. The entry in the navigation pane is not
    // affected.
    for (const QString& key : namespaceHiddenIconKeys())
        operations.append({ key, classId, dword, QStringLiteral("0x1") });
    // Tests hasIcon and not icon, which holds an empty string when no icon was given.
    if (hasIcon)
        operations.append({ c + QStringLiteral("\\DefaultIcon"), QString(), sz, *icon });
    return operations;
}

QCoro::Task<bool> WindowsShellNamespaceService::registerEntry(QString syncFolder, std::optional<QString> iconPath)
{
    std::optional<QList<RegistryOperation>> operations = registrationOperations(syncFolder, iconPath);
    if (!operations)
        co_return false;
    RegExe reg(m_runner);
    const bool written = co_await reg.writeAll(std::move(*operations));
    co_return written;
}

QCoro::Task<bool> WindowsShellNamespaceService::unregister()
{
    RegExe reg(m_runner);
    const bool classDeleted = co_await reg.deleteKey(classKey);
    const QString desktopKey = namespaceDesktopKey();
    // Runs even when the class key could not be deleted; the two results are combined only at the
    // end.
    const bool desktopDeleted = co_await reg.deleteKey(desktopKey);
    // These keys also hold the values of other desktop icons, so only the value named after this
    // class is deleted, never the key. The result is dropped because a value left behind has no
    // icon to hide once the entry is gone.
    for (const QString& key : namespaceHiddenIconKeys()) {
        const bool valueDeleted = co_await reg.deleteValue(key, classId);
        Q_UNUSED(valueDeleted);
    }
    co_return classDeleted&& desktopDeleted;
}

QCoro::Task<bool> WindowsShellNamespaceService::isRegistered()
{
    // Looks only at the default value that the first operation of the list writes; it does not
    // prove that the later values are there.
    RegExe reg(m_runner);
    const bool registered = co_await reg.hasDefaultValue(classKey);
    co_return registered;
}

} // namespace korvane
