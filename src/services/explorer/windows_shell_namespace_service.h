#pragma once

#include "services/explorer/registry_operation.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace korvane {

class ProcessRunner;

// The "Korvane" entry of Explorer's navigation pane that shows the sync folder, written
// through reg.exe under the current user. Best effort: the answers say whether the runs
// succeeded and nothing throws.
class WindowsShellNamespaceService {
public:
    // The identifier of the entry, in braces.
    static inline const QString classId = QStringLiteral("{3F1C8A52-9B7E-4D06-8E21-5A4C7B9D0F13}");
    static inline const QString classKey = QStringLiteral("HKCU\\Software\\Classes\\CLSID\\") + classId;

    explicit WindowsShellNamespaceService(ProcessRunner& runner);

    // Writes the values of registrationOperations() in order, removing nothing first.
    // False when a write failed, and false with nothing run when a path is unusable.
    QCoro::Task<bool> registerEntry(QString syncFolder, std::optional<QString> iconPath);
    // Deletes the class key and the desktop name-space key (true when both are gone),
    // then the entry's values under the two HideDesktopIcons keys.
    QCoro::Task<bool> unregister();
    // True when the class key has a default value; false otherwise and on any error.
    QCoro::Task<bool> isRegistered();

    // The values registerEntry() writes, in order; the "DefaultIcon" key only with an
    // icon. A folder holding "%" gets its target as REG_SZ, so that no part of its name
    // is read as an environment variable. Nothing when a path is unusable.
    static std::optional<QList<RegistryOperation>> registrationOperations(
        const QString& syncFolder, const std::optional<QString>& iconPath);

private:
    ProcessRunner& m_runner;
};

} // namespace korvane
