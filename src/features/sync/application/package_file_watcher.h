#pragma once

#include "features/sync/data/directory_watcher.h"
#include "features/sync/domain/local_change.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace korvane {

// Watches the sync folder and publishes its changes: excluded names dropped, bursts on
// one path folded into the last event once the path has been quiet for the debounce
// delay.
class PackageFileWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds debounceDelay { 500 };
    using WatcherFactory = std::function<std::unique_ptr<DirectoryWatcher>()>;

    explicit PackageFileWatcher(
        WatcherFactory factory, std::chrono::milliseconds debounce = debounceDelay, QObject* parent = nullptr);
    ~PackageFileWatcher() override;

    // Does nothing when already watching path; stays stopped when no folder is there.
    void start(const QString& path);
    void stop();
    const std::optional<QString>& watchedPath() const { return m_path; }
    // Whether an event of the path is held back, waiting for the path to be quiet.
    bool hasPending(const QString& path) const { return m_pending.contains(path); }
    // The tree as the watcher listed it when it set its watches, once (see DirectoryWatcher).
    std::optional<LocalTreeListing> takeListing();

    // Editors' lock and temporary files, version-control and tool folders, system
    // litter: never synced.
    static bool isExcludedPath(const QString& path);

Q_SIGNALS:
    void events(const korvane::LocalChange& change);
    // Changes may have been missed anywhere below the watched path.
    void rescanNeeded(korvane::DirectoryWatcher::Trouble trouble);

private:
    struct Pending {
        DirectoryWatcher::EventKind kind;
        bool isDirectory = false;
        qint64 deadline = 0;
        quint64 order = 0;
    };

    void onRawEvent(DirectoryWatcher::EventKind kind, const QString& path, bool isDirectory);
    void publishDue();
    void armTimer();
    static LocalChange convert(DirectoryWatcher::EventKind kind, const QString& path, bool isDirectory);

    WatcherFactory m_factory;
    std::chrono::milliseconds m_debounce;
    std::unique_ptr<DirectoryWatcher> m_watcher;
    std::optional<QString> m_path;
    // One deadline per path rather than one timer per path: a copy of a large tree
    // brings tens of thousands of paths at once.
    QHash<QString, Pending> m_pending;
    std::map<quint64, QString> m_byOrder;
    quint64 m_nextOrder = 0;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};

} // namespace korvane
