/*
 * Defines the states of a public link's download as a variant, so exactly one holds at a time and
 * each carries only its own data. Defaulted equality lets two states be compared by value.
 */
#pragma once

#include "features/sharing/domain/public_link_metadata.h"
#include "shared_models/failure.h"

#include <QString>
#include <optional>
#include <variant>

namespace korvane {

struct PublicInitial {
    bool operator==(const PublicInitial&) const = default;
};

struct PublicLoading {
    bool operator==(const PublicLoading&) const = default;
};

struct PublicMetadataReady {
    QString token;
    PublicLinkMetadata metadata;
    // Empty until a password has been accepted, and it stays empty for a link that needs none.
    std::optional<PublicLinkSession> session;

    bool operator==(const PublicMetadataReady&) const = default;
};

// `total` below 1: unknown.
struct PublicDownloading {
    qint64 received = 0;
    qint64 total = 0;

    bool operator==(const PublicDownloading&) const = default;
};

struct PublicDownloaded {
    // Where the save function stored the file, which may carry another name than the link's.
    QString savedPath;

    bool operator==(const PublicDownloaded&) const = default;
};

struct PublicError {
    Failure failure;

    bool operator==(const PublicError&) const = default;
};

using PublicConsumerState
    = std::variant<PublicInitial, PublicLoading, PublicMetadataReady, PublicDownloading, PublicDownloaded, PublicError>;

} // namespace korvane
