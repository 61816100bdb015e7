#pragma once

#include "features/sync/data/local_tree_scanner.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace korvane {

// The files and folders below a folder as one walk found them (kinds only, links left
// out as the scanner leaves them out), held compactly: each folder's path once and the
// raw names of the entries, a few MiB for 100,000 files. It lets the walk that watched
// a tree also serve the look at its entries that follows, instead of a second walk.
class LocalTreeListing {
public:
    explicit LocalTreeListing(QString root);

    // The folder that was walked, as given to the walk.
    const QString& root() const { return m_root; }
    qint64 size() const { return m_size; }
    // Every entry, as LocalTreeScanner::scan reports them with Detail::kinds (no size or
    // time), in the order of the walk that listed them: a folder before its content.
    void visit(const LocalTreeScanner::Visitor& visitor) const;
    // Says at once, for a run of entries, which to keep (keep[i] for entries[i]): look-ups
    // made together wait on memory together.
    using BatchFilter = std::function<void(std::span<const LocalTreeEntry> entries, std::span<bool> keep)>;
    // The entries keep holds, to visitor in the same order, on the calling thread. A large
    // listing is filtered on two threads at once: keep must only read what nothing changes
    // until this answers.
    void visitWhere(const BatchFilter& keep, const LocalTreeScanner::Visitor& visitor) const;

    // Entries of one folder as a thread of the walk reads them, added to the listing in
    // one step: the threads that read folders at once take turns only for that step.
    class FolderEntries {
    public:
        void add(const char* name, bool isDirectory);
        bool empty() const { return m_count == 0; }

    private:
        friend class LocalTreeListing;
        // The listing's records, as addEntries copies them.
        std::vector<char> m_bytes;
        qint64 m_count = 0;
    };

    // For the walk: a folder whose entries follow (the root first), then entries of a
    // folder added before, which leaves them empty.
    std::uint32_t addFolder(const QByteArray& path);
    void addEntries(std::uint32_t folder, FolderEntries& entries);

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        // More than the usual size for the entries of a large folder added at once.
        std::size_t capacity = 0;
        std::size_t used = 0;
        // The folder of the entries at the chunk's start, when no marker comes first.
        std::uint32_t folderAtStart = 0;
    };
    void visitChunks(std::size_t from, std::size_t to, const LocalTreeScanner::Visitor& visitor) const;
    std::vector<LocalTreeEntry> filterChunks(std::size_t from, std::size_t to, const BatchFilter& keep) const;
    // Room for a record of size bytes at the end of the last chunk, a new chunk if needed.
    char* recordRoom(std::size_t size);

    QString m_root;
    std::vector<QByteArray> m_folders;
    // One record per entry in the order of the walk: a kind byte, the raw name and a zero
    // byte; where the folder changes, a marker and the new folder's index come first.
    // Records are written into chunks that are never moved nor copied, so that each page
    // of them is touched once, and none lies across two chunks.
    std::vector<Chunk> m_chunks;
    std::uint32_t m_recordsFolder = 0;
    qint64 m_size = 0;
};

} // namespace korvane
