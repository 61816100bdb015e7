/*
 * Gives each status its lower-case name; unknown leaves the switch and shares the final return,
 * which also answers for a value outside the enumerators.
 */
#include "services/explorer/shell_file_status.h"

namespace korvane {

QString shellFileStatusName(ShellFileStatus status)
{
    switch (status) {
    case ShellFileStatus::synced:
        return QStringLiteral("synced");
    case ShellFileStatus::syncing:
        return QStringLiteral("syncing");
    case ShellFileStatus::error:
        return QStringLiteral("error");
    case ShellFileStatus::shared:
        return QStringLiteral("shared");
    case ShellFileStatus::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace korvane
