/*
 * Turns the raw events of a directory watcher into published local changes, one path at a time.
 * Events that pass the name filter wait in two containers kept in step: a hash from path to
 * pending event, and a map from arrival number to path. One single-shot timer serves them all:
 * when it fires, the due paths at the front of the map are converted and emitted, then it is armed
 * for the next. Stopping discards whatever still waits.
 */
#include "features/sync/application/package_file_watcher.h"

#include "features/sync/application/mirror_downloader.h"
#include "features/sync/domain/sync_log.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace korvane {

PackageFileWatcher::PackageFileWatcher(WatcherFactory factory, std::chrono::milliseconds debounce, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
    , m_debounce(debounce)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PackageFileWatcher::publishDue);
    m_elapsed.start();
}

PackageFileWatcher::~PackageFileWatcher()
{
    stop();
}

bool PackageFileWatcher::isExcludedPath(const QString& path)
{
    static const QStringList excludedNames { QStringLiteral(".git"), QStringLiteral(".DS_Store"),
        QStringLiteral("Thumbs.db"), QStringLiteral("desktop.ini"), QStringLiteral("node_modules"),
        QStringLiteral(".svn"), QStringLiteral(".hg"), QStringLiteral(".idea"), QStringLiteral(".vscode") };
    // Tested on the last name only, in any case: "~$report.docx" and "a.TMP" are dropped, while
    // "build.tmp/a.txt" passes.
    static const QRegularExpression excludedLastName(
        QStringLiteral("(^~\\$|\\.tmp$|\\.crdownload$|\\.partial$|\\.swp$|\\.swo$|\\.lock$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList segments = path.split(separators, Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        if (excludedNames.contains(segment))
            return true;
    }
    return !segments.isEmpty() && excludedLastName.match(segments.last()).hasMatch();
}

void PackageFileWatcher::start(const QString& path)
{
    if (m_path == path)
        return;
    stop();
    if (!QFileInfo(path).isDir()) {
        qCWarning(lcLocalSync) << "dossier a surveiller absent:" << path;
        return;
    }
    m_path = path;
    m_watcher = m_factory();
    // Connected before watch is called, so that signals raised while the watches are being set up
    // are not lost.
    connect(m_watcher.get(), &DirectoryWatcher::changed, this, &PackageFileWatcher::onRawEvent);
    connect(m_watcher.get(), &DirectoryWatcher::rescanNeeded, this, &PackageFileWatcher::rescanNeeded);
    connect(m_watcher.get(), &DirectoryWatcher::failed, this,
        [](const QString& message) { qCWarning(lcLocalSync) << "surveillance:" << message; });
    if (!m_watcher->watch(path)) {
        qCWarning(lcLocalSync) << "surveillance du dossier impossible:" << path;
        m_watcher.reset();
        // With the path cleared, a later start on the same folder tries again instead of returning
        // early.
        m_path.reset();
    }
}

void PackageFileWatcher::stop()
{
    m_timer.stop();
    m_pending.clear();
    m_byOrder.clear();
    if (m_watcher) {
        // Cut off first: the watcher outlives this call until its deferred deletion, and nothing
        // it still emits may arrive here.
        m_watcher->disconnect(this);
        m_watcher->unwatch();
        // Not deleted at once: stop may run inside one of the watcher's own signals.
        m_watcher.release()->deleteLater();
    }
    m_path.reset();
}

std::optional<LocalTreeListing> PackageFileWatcher::takeListing()
{
    if (!m_watcher)
        return std::nullopt;
    return m_watcher->takeListing();
}

void PackageFileWatcher::onRawEvent(DirectoryWatcher::EventKind kind, const QString& path, bool isDirectory)
{
    // The mirror's own partial downloads are renamed into place; only that rename
    // matters, and the echo set covers it.
    if (isExcludedPath(path) || MirrorDownloader::isPartialName(path.section(QLatin1Char('/'), -1)))
        return;
    const auto existing = m_pending.constFind(path);
    if (existing != m_pending.constEnd())
        m_byOrder.erase(existing->order);
    // A repeated event takes a new number and moves to the back. With one fixed delay and a
    // monotonic clock, deadlines therefore follow the numbers.
    const quint64 order = m_nextOrder++;
    m_pending.insert(path, Pending { kind, isDirectory, m_elapsed.elapsed() + m_debounce.count(), order });
    m_byOrder.emplace(order, path);
    // A running timer may aim at a deadline since pushed back. With 500 ms, events on one path at
    // 0 and 300 make it fire at 500, publish nothing and wait for 800.
    if (!m_timer.isActive())
        armTimer();
}

void PackageFileWatcher::armTimer()
{
    if (m_byOrder.empty())
        return;
    const qint64 due = m_pending.value(m_byOrder.begin()->second).deadline;
    m_timer.start(int(qMax<qint64>(0, due - m_elapsed.elapsed())));
}

void PackageFileWatcher::publishDue()
{
    const qint64 now = m_elapsed.elapsed();
    // Deadlines grow with the order, so the due paths are at the front.
    while (!m_byOrder.empty()) {
        const auto first = m_byOrder.begin();
        const auto pending = m_pending.constFind(first->second);
        if (pending->deadline > now)
            break;
        const LocalChange change = convert(pending->kind, first->second, pending->isDirectory);
        // Both entries go before the signal: a slot may call stop, which clears the containers and
        // would leave these iterators dangling.
        m_pending.erase(pending);
        m_byOrder.erase(first);
        Q_EMIT events(change);
        // A slot stopped the watching.
        if (!m_path)
            return;
    }
    armTimer();
}

LocalChange PackageFileWatcher::convert(DirectoryWatcher::EventKind kind, const QString& path, bool isDirectory)
{
    switch (kind) {
    case DirectoryWatcher::EventKind::added:
    case DirectoryWatcher::EventKind::modified: {
        const QFileInfo info(path);
        // The disk is asked again because the entry may have changed during the delay. A link to a
        // folder counts as no directory; a vanished path keeps the event's flag.
        const bool directory = info.exists() ? info.isDir() && !info.isSymLink() : isDirectory;
        return { kind == DirectoryWatcher::EventKind::added ? LocalChangeType::created : LocalChangeType::modified,
            path, directory };
    }
    case DirectoryWatcher::EventKind::removed:
        // The system told what the entry was; guessing from the extension is not needed.
        return { LocalChangeType::removed, path, isDirectory };
    }
    return {};
}

} // namespace korvane

#include "moc_package_file_watcher.cpp"
