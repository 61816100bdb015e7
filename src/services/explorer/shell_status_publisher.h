#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/rerun_latch.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvane {

class Environment;
class PlatformPaths;
class ShellStatusProvider;

// Writes the status file that Explorer's badges read: the mirrored paths of the sync
// engine's mapping files, each with its status, as
//   {"version":1,"statuses":{"C:\\Users\\a\\Korvane\\x.txt":"synced"}}
// in LOCALAPPDATA\Korvane\shell_status.json. The file is replaced whole (a temporary
// file in the same folder renamed over it), so a reader never sees half of it.
class ShellStatusPublisher {
public:
    // Mapping paths and item ids, in the order they were first met.
    struct Mappings {
        QStringList paths;
        QHash<QString, QString> itemIds;
    };

    ShellStatusPublisher(
        std::unique_ptr<ShellStatusProvider> provider, const PlatformPaths& paths, const Environment& environment);
    ~ShellStatusPublisher();

    // Gathers, computes and writes; true when the file was written. Without mappings, or
    // on any error, nothing is written and the answer is false. One publication at a
    // time: a call made while one runs answers false at once and makes the running one
    // start over when it ends, so the file ends with the newest statuses.
    QCoro::Task<bool> publishSnapshot();

    // LOCALAPPDATA, "Korvane", "shell_status.json"; nothing when the variable is unset,
    // empty or relative (the file would land in the working folder).
    static std::optional<QString> statusFilePath(const Environment& environment);
    // Every "sync_mappings_*.json" file directly in the folder, in listing order; a later
    // path replaces an earlier one's item id. Unreadable files are skipped.
    static Mappings gatherMappings(const QString& folder);
    // The file's content for these paths; paths of unknown status are left out.
    static QByteArray statusFileContent(const QStringList& paths, const QHash<QString, QString>& statusNames);

private:
    QCoro::Task<bool> publishOnce();

    std::unique_ptr<ShellStatusProvider> m_provider;
    const PlatformPaths& m_paths;
    const Environment& m_environment;
    RerunLatch m_rerun;
    bool m_missingFolderLogged = false;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
