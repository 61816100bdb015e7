// The archive reader's module: the listing on libarchive, loaded by the application the
// first time an archive is listed (listArchive), so that libarchive and the compression
// libraries it pulls in stay out of every start-up.
#include "features/sharing/domain/archive_listing_module.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace korvane {

namespace {

struct ArchiveReaderDeleter {
    void operator()(struct archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<struct archive, ArchiveReaderDeleter>;

QString entryName(struct archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QString::fromUtf8(raw);
    return {};
}

// The inflated bytes of a gzip stream, handed to the TAR reader a block at a time and
// counted: past the budget, or once stopped, the next read fails, so no step of the TAR
// reader (a header, a skipped entry) can inflate more than one block beyond it.
struct BudgetedInflation {
    static constexpr qsizetype kBlock = 64 * 1024;

    ArchiveReader gzip;
    QByteArray block = QByteArray(kBlock, Qt::Uninitialized);
    qint64 delivered = 0;
    qint64 budget = 0;
    const std::atomic_bool* stop = nullptr;
    bool cut = false;

    static la_ssize_t read(struct archive*, void* data, const void** buffer)
    {
        auto* self = static_cast<BudgetedInflation*>(data);
        if (self->delivered >= self->budget || (self->stop && self->stop->load())) {
            self->cut = true;
            return ARCHIVE_FATAL;
        }
        const la_ssize_t got = archive_read_data(self->gzip.get(), self->block.data(), size_t(kBlock));
        if (got < 0)
            return ARCHIVE_FATAL;
        self->delivered += got;
        *buffer = self->block.constData();
        return got;
    }
};

// The gzip layer alone, as one stream of inflated bytes ("raw" format); data that is
// not compressed passes through unchanged.
ArchiveReader openInflation(const QByteArray& bytes)
{
    ArchiveReader gzip(archive_read_new());
    if (!gzip)
        return {};
    archive_read_support_filter_gzip(gzip.get());
    archive_read_support_format_raw(gzip.get());
    if (archive_read_open_memory(gzip.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return {};
    struct archive_entry* whole = nullptr;
    if (archive_read_next_header(gzip.get(), &whole) != ARCHIVE_OK)
        return {};
    return gzip;
}

std::optional<ArchiveListing> readArchiveListing(
    const QByteArray& bytes, PublicArchiveFormat format, ArchiveListingLimits limits, const std::atomic_bool* stop)
{
    if (bytes.isEmpty())
        return std::nullopt;
    ArchiveReader reader(archive_read_new());
    if (!reader)
        return std::nullopt;
    BudgetedInflation inflation;
    switch (format) {
    case PublicArchiveFormat::zip:
        // From the central directory only: an entry is skipped by its recorded size and
        // never inflated. An archive without one is not read as a stream instead.
        archive_read_support_format_zip_seekable(reader.get());
        if (archive_read_open_memory(reader.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
            return std::nullopt;
        break;
    case PublicArchiveFormat::tar:
        archive_read_support_format_tar(reader.get());
        if (archive_read_open_memory(reader.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
            return std::nullopt;
        break;
    case PublicArchiveFormat::gzippedTar:
        inflation.gzip = openInflation(bytes);
        if (!inflation.gzip)
            return std::nullopt;
        inflation.budget = limits.maxInflatedBytes;
        inflation.stop = stop;
        archive_read_support_format_tar(reader.get());
        if (archive_read_open(reader.get(), &inflation, nullptr, &BudgetedInflation::read, nullptr) != ARCHIVE_OK)
            return inflation.cut ? std::optional<ArchiveListing>(ArchiveListing { {}, false, true }) : std::nullopt;
        break;
    }
    ArchiveListing listing;
    int seen = 0;
    for (;;) {
        if (stop && stop->load()) {
            listing.cut = true;
            break;
        }
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            if (!inflation.cut)
                return std::nullopt;
            listing.cut = true;
            break;
        }
        if (++seen > limits.maxEntries) {
            listing.truncated = true;
            break;
        }
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        listing.files.append(ArchiveListingEntry { entryName(entry), qint64(archive_entry_size(entry)) });
    }
    std::stable_sort(listing.files.begin(), listing.files.end(),
        [](const ArchiveListingEntry& a, const ArchiveListingEntry& b) { return a.name.toLower() < b.name.toLower(); });
    return listing;
}

} // namespace

} // namespace korvane

extern "C" Q_DECL_EXPORT void korvane_list_archive(
    const korvane::ArchiveListingRequest* request, std::optional<korvane::ArchiveListing>* answer)
{
    *answer = korvane::readArchiveListing(*request->bytes, request->format, request->limits, request->stop);
}
