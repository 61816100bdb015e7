#include "features/sync/data/local_tree_listing.h"

#include "features/sync/data/beside_caller_thread.h"

#include <QFile>
#include <QLatin1StringView>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <utility>

namespace korvane {

namespace {

// The kind bytes of the records; neither can begin a name, which never holds a zero byte.
constexpr char kListedFile = 'f';
constexpr char kListedFolder = 'd';
constexpr char kListingFolderChange = '\1';
constexpr std::size_t kListingChunkSize = std::size_t(64) << 10;

} // namespace

LocalTreeListing::LocalTreeListing(QString root)
    : m_root(std::move(root))
{
}

std::uint32_t LocalTreeListing::addFolder(const QByteArray& path)
{
    m_folders.push_back(path);
    return std::uint32_t(m_folders.size() - 1);
}

char* LocalTreeListing::recordRoom(std::size_t size)
{
    if (m_chunks.empty() || m_chunks.back().capacity - m_chunks.back().used < size) {
        // Not value-initialised: a page of the chunk is touched only once a record needs it.
        const std::size_t capacity = std::max(kListingChunkSize, size);
        m_chunks.push_back(Chunk { std::unique_ptr<char[]>(new char[capacity]), capacity, 0, m_recordsFolder });
    }
    Chunk& chunk = m_chunks.back();
    char* room = chunk.bytes.get() + chunk.used;
    chunk.used += size;
    return room;
}

void LocalTreeListing::FolderEntries::add(const char* name, bool isDirectory)
{
    const std::size_t length = std::strlen(name);
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + 1 + length + 1);
    m_bytes[at] = isDirectory ? kListedFolder : kListedFile;
    std::memcpy(m_bytes.data() + at + 1, name, length + 1);
    ++m_count;
}

void LocalTreeListing::addEntries(std::uint32_t folder, FolderEntries& entries)
{
    if (entries.m_count == 0)
        return;
    const bool folderChanges = folder != m_recordsFolder;
    const std::size_t marker = folderChanges ? 1 + sizeof folder : 0;
    char* room = recordRoom(marker + entries.m_bytes.size());
    if (folderChanges) {
        room[0] = kListingFolderChange;
        std::memcpy(room + 1, &folder, sizeof folder);
        m_recordsFolder = folder;
    }
    std::memcpy(room + marker, entries.m_bytes.data(), entries.m_bytes.size());
    m_size += entries.m_count;
    // The room stays, for the thread's next folder.
    entries.m_bytes.clear();
    entries.m_count = 0;
}

void LocalTreeListing::visit(const LocalTreeScanner::Visitor& visitor) const
{
    visitChunks(0, m_chunks.size(), visitor);
}

void LocalTreeListing::visitChunks(std::size_t from, std::size_t to, const LocalTreeScanner::Visitor& visitor) const
{
    if (m_folders.empty() || from >= to)
        return;
    LocalTreeEntry found;
    // The folder's path and a separator stay at the front of the entry's path; each name
    // replaces the one before. The room is kept from one entry to the next unless the
    // visitor kept the path.
    const auto enterFolder = [this, &found](std::uint32_t folder) {
        found.path = QFile::decodeName(m_folders[folder]);
        found.path.append(QLatin1Char('/'));
        return found.path.size();
    };
    qsizetype prefixSize = enterFolder(m_chunks[from].folderAtStart);
    for (std::size_t index = from; index < to; ++index) {
        const Chunk& chunk = m_chunks[index];
        const char* at = chunk.bytes.get();
        const char* const end = at + chunk.used;
        while (at < end) {
            if (*at == kListingFolderChange) {
                std::uint32_t folder = 0;
                std::memcpy(&folder, at + 1, sizeof folder);
                prefixSize = enterFolder(folder);
                at += 1 + sizeof folder;
                continue;
            }
            found.isDirectory = *at == kListedFolder;
            const char* const name = at + 1;
            // The folder is decoded once; a name is decoded on its own, which gives the
            // decoding of the whole path since '/' never falls inside a character. Most
            // names are ASCII, the same in every encoding the system may use.
            char bits = 0;
            const char* nameEnd = name;
            for (; *nameEnd != '\0'; ++nameEnd)
                bits |= *nameEnd;
            at = nameEnd + 1;
            const qsizetype length = qsizetype(nameEnd - name);
            found.path.truncate(prefixSize);
            if ((bits & 0x80) == 0)
                found.path.append(QLatin1StringView(name, length));
            else
                found.path.append(QFile::decodeName(QByteArray::fromRawData(name, length)));
            visitor(found);
        }
    }
}

std::vector<LocalTreeEntry> LocalTreeListing::filterChunks(
    std::size_t from, std::size_t to, const BatchFilter& keep) const
{
    constexpr std::size_t kRun = 64;
    // Each entry of the run keeps the room of its path from one run to the next.
    std::vector<LocalTreeEntry> run(kRun);
    std::array<bool, kRun> kept {};
    std::size_t count = 0;
    std::vector<LocalTreeEntry> found;
    const auto judgeRun = [&] {
        keep(std::span<const LocalTreeEntry>(run.data(), count), std::span<bool>(kept.data(), count));
        for (std::size_t i = 0; i < count; ++i) {
            if (kept[i])
                found.push_back(run[i]);
        }
        count = 0;
    };
    visitChunks(from, to, [&](const LocalTreeEntry& entry) {
        LocalTreeEntry& slot = run[count];
        slot.path.truncate(0);
        slot.path.append(entry.path);
        slot.isDirectory = entry.isDirectory;
        if (++count == kRun)
            judgeRun();
    });
    if (count > 0)
        judgeRun();
    return found;
}

void LocalTreeListing::visitWhere(const BatchFilter& keep, const LocalTreeScanner::Visitor& visitor) const
{
    // Below this, a thread costs more than it spares.
    constexpr qint64 kSharedFrom = 20'000;
    const std::size_t half = m_chunks.size() / 2;
    std::vector<LocalTreeEntry> first;
    std::vector<LocalTreeEntry> second;
    if (m_size < kSharedFrom || half == 0) {
        first = filterChunks(0, m_chunks.size(), keep);
    } else {
        // Most entries are dropped (a mapping's look-up each, most of the time spent on
        // memory): the two halves are filtered at once, and what is kept is visited after.
        std::thread other = startBesideCaller([&] { second = filterChunks(half, m_chunks.size(), keep); });
        first = filterChunks(0, half, keep);
        other.join();
    }
    for (const LocalTreeEntry& entry : first)
        visitor(entry);
    for (const LocalTreeEntry& entry : second)
        visitor(entry);
}

} // namespace korvane
