#pragma once

#include "features/sharing/domain/public_file_kind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <optional>

namespace korvane {

struct ArchiveListingEntry {
    QString name;
    qint64 sizeBytes = 0;

    bool operator==(const ArchiveListingEntry&) const = default;
};

struct ArchiveListing {
    // Files only (folders dropped), sorted by lower-case name.
    QList<ArchiveListingEntry> files;
    // More entries than the cap were in the archive: the rest were not read.
    bool truncated = false;
    // Reading went past the byte budget (a compressed archive that inflates without
    // end) or was stopped: what was listed is not the archive.
    bool cut = false;
};

struct ArchiveListingLimits {
    int maxEntries = 5000;
    // Bytes a compressed TAR may inflate to while it is read: every entry is inflated to
    // be skipped, so this bounds the work of a small file that holds gigabytes of zeros.
    // ZIP and plain TAR are read in place, from their headers, and never inflated.
    qint64 maxInflatedBytes = qint64(256) * 1024 * 1024;
};

// Lists the archive's files from its headers, within the limits, so a hostile archive
// costs a bounded amount of work; runs on any thread. `stop`, when given, is checked as
// the reading goes and ends it early (as a cut listing). None when the bytes cannot be
// read in the given format, or when the reader's module is not available.
std::optional<ArchiveListing> listArchive(const QByteArray& bytes, PublicArchiveFormat format,
    ArchiveListingLimits limits = {}, const std::atomic_bool* stop = nullptr);

// The reader lives in a module loaded on the first listing (the archive libraries are
// not loaded at start-up), by default "libkorvane_archive_listing.so" beside the
// application, never from the library search path. Whether it is there and loads; any
// thread.
bool archiveListingAvailable();
// Another place for the module (programs that do not live beside it: tests, tools);
// before the first listing.
void setArchiveListingModulePath(const QString& absolutePath);

} // namespace korvane
