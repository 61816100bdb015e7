#include "features/sharing/domain/archive_listing.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace korvane {

namespace {

struct ArchiveReaderDeleter {
    void operator()(struct archive* reader) const { archive_read_free(reader); }
};

QString entryName(struct archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QString::fromUtf8(raw);
    return {};
}

} // namespace

std::optional<ArchiveListing> listArchive(const QByteArray& bytes, PublicArchiveFormat format, int maxEntries)
{
    if (bytes.isEmpty())
        return std::nullopt;
    std::unique_ptr<struct archive, ArchiveReaderDeleter> reader(archive_read_new());
    if (!reader)
        return std::nullopt;
    switch (format) {
    case PublicArchiveFormat::zip:
        archive_read_support_format_zip(reader.get());
        break;
    case PublicArchiveFormat::gzippedTar:
        archive_read_support_filter_gzip(reader.get());
        archive_read_support_format_tar(reader.get());
        break;
    case PublicArchiveFormat::tar:
        archive_read_support_format_tar(reader.get());
        break;
    }
    if (archive_read_open_memory(reader.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return std::nullopt;
    ArchiveListing listing;
    int seen = 0;
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return std::nullopt;
        if (++seen > maxEntries) {
            listing.truncated = true;
            break;
        }
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        listing.files.append(ArchiveListingEntry { entryName(entry), qint64(archive_entry_size(entry)) });
        archive_read_data_skip(reader.get());
    }
    std::stable_sort(listing.files.begin(), listing.files.end(),
        [](const ArchiveListingEntry& a, const ArchiveListingEntry& b) { return a.name.toLower() < b.name.toLower(); });
    return listing;
}

} // namespace korvane
