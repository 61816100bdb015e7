#pragma once

#include "features/sharing/domain/archive_listing.h"

#include <QByteArray>
#include <atomic>
#include <optional>

namespace korvane {

// What crosses into the archive reader's module: the one function it exports takes the
// request and fills the answer, both owned by the caller.
struct ArchiveListingRequest {
    const QByteArray* bytes = nullptr;
    PublicArchiveFormat format = PublicArchiveFormat::zip;
    ArchiveListingLimits limits;
    const std::atomic_bool* stop = nullptr;
};

using ListArchiveEntryPoint = void (*)(const ArchiveListingRequest* request, std::optional<ArchiveListing>* answer);
inline constexpr const char* kListArchiveSymbol = "korvane_list_archive";

} // namespace korvane
