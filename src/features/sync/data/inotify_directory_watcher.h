#pragma once

#include "features/sync/data/directory_watcher.h"
#include "features/sync/data/local_tree_listing.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace korvane {

// DirectoryWatcher on Linux's inotify: one watch per folder, folders created or moved
// in are watched and their content reported as added.
class InotifyDirectoryWatcher final : public DirectoryWatcher {
    Q_OBJECT
public:
    struct Options {
        // Watches beyond this count are refused as the system refuses them when its
        // limit is reached; 0 leaves only the system's limit.
        int maxWatches = 0;
    };

    explicit InotifyDirectoryWatcher(Options options, QObject* parent = nullptr);
    explicit InotifyDirectoryWatcher(QObject* parent = nullptr);
    ~InotifyDirectoryWatcher() override;

    bool watch(const QString& root) override;
    void unwatch() override;
    std::optional<LocalTreeListing> takeListing() override;

    int watchCount() const { return int(m_pathByWatch.size()); }

private:
    void readEvents();
    // Watches every folder below the root and lists the tree in the same walk.
    void watchWholeTree();
    // Watches folder and every folder below it; with reportContent, every entry found
    // below folder is reported as added (it appeared before its folder was watched).
    void watchTree(const QString& folder, bool reportContent);
    bool addWatch(const QString& folder);
    // The root's own deletion is not reported on the root while a descriptor of it stays
    // open (the sync folder's lock holds one): the kernel frees the folder, and says so,
    // only once that descriptor is closed. Its parent reports the root's name leaving
    // and coming back at once.
    void watchRootName();
    void dropWatchesUnder(const QString& folder);
    void reportLimit();

    Options m_options;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_root;
    // The root's parent folder, watched for the root's name only (-1: none).
    int m_parentWatch = -1;
    QByteArray m_rootName;
    QHash<int, QString> m_pathByWatch;
    QHash<QString, int> m_watchByPath;
    // Cookies of folders moved away, to tell a move within the tree from a folder
    // brought in from outside.
    QSet<quint32> m_movedAwayFolders;
    bool m_limitReported = false;
    std::optional<LocalTreeListing> m_listing;
};

} // namespace korvane
