#include "features/sync/data/local_tree_listing.h"

#include <QFile>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstring>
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
    if (m_chunks.empty() || kListingChunkSize - m_chunks.back().used < size) {
        // Not value-initialised: a page of the chunk is touched only once a record needs it.
        const std::size_t capacity = std::max(kListingChunkSize, size);
        m_chunks.push_back(Chunk { std::unique_ptr<char[]>(new char[capacity]), 0 });
    }
    Chunk& chunk = m_chunks.back();
    char* room = chunk.bytes.get() + chunk.used;
    chunk.used += size;
    return room;
}

void LocalTreeListing::addEntry(std::uint32_t folder, const char* name, bool isDirectory)
{
    const std::size_t length = std::strlen(name);
    const bool folderChanges = folder != m_recordsFolder;
    const std::size_t marker = folderChanges ? 1 + sizeof folder : 0;
    char* room = recordRoom(marker + 1 + length + 1);
    if (folderChanges) {
        room[0] = kListingFolderChange;
        std::memcpy(room + 1, &folder, sizeof folder);
        m_recordsFolder = folder;
    }
    room[marker] = isDirectory ? kListedFolder : kListedFile;
    std::memcpy(room + marker + 1, name, length + 1);
    ++m_size;
}

void LocalTreeListing::visit(const LocalTreeScanner::Visitor& visitor) const
{
    if (m_folders.empty())
        return;
    LocalTreeEntry found;
    QString folderPath = QFile::decodeName(m_folders.front());
    for (const Chunk& chunk : m_chunks) {
        const char* at = chunk.bytes.get();
        const char* const end = at + chunk.used;
        while (at < end) {
            if (*at == kListingFolderChange) {
                std::uint32_t folder = 0;
                std::memcpy(&folder, at + 1, sizeof folder);
                folderPath = QFile::decodeName(m_folders[folder]);
                at += 1 + sizeof folder;
                continue;
            }
            found.isDirectory = *at == kListedFolder;
            const char* name = at + 1;
            const std::size_t length = std::strlen(name);
            at = name + length + 1;
            // The folder is decoded once; a name is decoded on its own, which gives the
            // decoding of the whole path since '/' never falls inside a character. Most
            // names are ASCII, the same in every encoding the system may use.
            const bool ascii = std::all_of(name, name + length, [](char c) { return (c & 0x80) == 0; });
            // The path's room is kept from one entry to the next unless the visitor kept it.
            found.path.resize(0);
            found.path.append(QStringView(folderPath)).append(QLatin1Char('/'));
            if (ascii)
                found.path.append(QLatin1StringView(name, qsizetype(length)));
            else
                found.path.append(QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length))));
            visitor(found);
        }
    }
}

} // namespace korvane
