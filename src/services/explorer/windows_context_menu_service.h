#pragma once

#include "services/explorer/registry_operation.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace korvane {

class ProcessRunner;

// The cascading "Korvane" entry of Explorer's context menu on every file ("*") and
// folder ("Directory") inside the sync folder, and the application key
// HKCU\Software\Korvane, all written through reg.exe under the current user. Every
// verb starts the executable with its flag and the clicked path. Best effort: the
// answers say whether every run succeeded and nothing throws.
class WindowsContextMenuService {
public:
    static inline const QString applicationKey = QStringLiteral("HKCU\\Software\\Korvane");

    explicit WindowsContextMenuService(ProcessRunner& runner);

    // Removes every earlier registration (as unregister() does), then writes the values
    // of registrationOperations() one after another. False when a write failed, and
    // false with nothing run when a path is unusable (see registryPath()).
    QCoro::Task<bool> registerVerbs(QString executablePath, QString syncFolder, std::optional<QString> iconPath);
    // Deletes the entry of both bases, with the keys left by an earlier layout of the
    // menu, then the application key; true when every key is gone.
    QCoro::Task<bool> unregister();

    // The values registerVerbs() writes, in order: "ExePath", "SyncFolder", then per base
    // the entry and its eleven verbs. Nothing when a path is unusable. Without an icon
    // the executable gives the icon.
    static std::optional<QList<RegistryOperation>> registrationOperations(
        const QString& executablePath, const QString& syncFolder, const std::optional<QString>& iconPath);

private:
    ProcessRunner& m_runner;
};

} // namespace korvane
