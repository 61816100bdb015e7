/*
 * Finds a local path for an item and hands it to the file manager. The mirror is asked first,
 * without suspending; the ready copy is asked for only when the mirror gave nothing and the item
 * is not a folder. A source that throws a std::exception is logged and counts as having no answer,
 * so the caller gets an Outcome.
 */
#include "features/files/application/item_revealer.h"

#include "features/files/data/files_log.h"

#include <QFileInfo>
#include <exception>

namespace korvane {

ItemRevealer::ItemRevealer(Sources sources)
    : m_sources(std::move(sources))
{
}

std::optional<QString> ItemRevealer::mirroredCandidate(const QString& itemId) const
{
    if (!m_sources.mirroredPath)
        return std::nullopt;
    try {
        const std::optional<QString> path = m_sources.mirroredPath(itemId);
        // The mapping can outlive the file, so the disk is checked; a stale path falls through to
        // the ready copy.
        if (path && !path->isEmpty() && QFileInfo::exists(*path))
            return path;
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "chemin du miroir illisible:" << error.what();
    }
    return std::nullopt;
}

QCoro::Task<ItemRevealer::Outcome> ItemRevealer::reveal(DriveItem item) const
{
    std::optional<QString> path = mirroredCandidate(item.id);
    if (!path && !item.isFolder() && m_sources.readyCopy) {
        std::function<QCoro::Task<std::optional<QString>>(DriveItem)> readyCopy = m_sources.readyCopy;
        try {
            path = co_await readyCopy(item);
        } catch (const std::exception& error) {
            qCWarning(lcFiles) << "copie locale introuvable:" << error.what();
        }
    }
    if (!path || path->isEmpty())
        co_return Outcome::NotLocal;
    std::function<QCoro::Task<bool>(QString)> revealPath = m_sources.revealInFileManager;
    // Stays false when no callable is set or when it throws, which reports FileManagerFailed
    // although a path was found.
    bool shown = false;
    if (revealPath) {
        try {
            shown = co_await revealPath(*path);
        } catch (const std::exception& error) {
            qCWarning(lcFiles) << "gestionnaire de fichiers non ouvert:" << error.what();
        }
    }
    co_return shown ? Outcome::Revealed : Outcome::FileManagerFailed;
}

} // namespace korvane
