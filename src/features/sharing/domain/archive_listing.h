#pragma once

#include "features/sharing/domain/public_file_kind.h"

#include <QByteArray>
#include <QList>
#include <QString>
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
};

// Reads the archive's headers only, never its contents, and stops after `maxEntries`
// entries, so a hostile archive costs a bounded amount of work. None when it cannot be
// read in the given format.
std::optional<ArchiveListing> listArchive(const QByteArray& bytes, PublicArchiveFormat format, int maxEntries = 5000);

} // namespace korvane
