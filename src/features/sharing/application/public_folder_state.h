#pragma once

#include "features/sharing/domain/public_link_metadata.h"
#include "shared_models/failure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace korvane {

// Why a link cannot be shown.
enum class PublicShareUnavailableReason { expired, invalid, accessDenied };

enum class PublicFolderSort { nameAsc, nameDesc, sizeAsc, sizeDesc, dateAsc, dateDesc };

struct PublicFolderInitial {
    bool operator==(const PublicFolderInitial&) const = default;
};

struct PublicFolderLoading {
    bool operator==(const PublicFolderLoading&) const = default;
};

struct PublicFolderPasswordRequired {
    QString token;
    PublicLinkMetadata metadata;
    std::optional<Failure> failure; // of the last attempt

    bool operator==(const PublicFolderPasswordRequired&) const = default;
};

// The service asks for a step this client cannot take.
struct PublicFolderConditional {
    PublicLinkState state;

    bool operator==(const PublicFolderConditional&) const = default;
};

struct PublicFolderError {
    Failure failure;
    PublicShareUnavailableReason reason;

    bool operator==(const PublicFolderError&) const = default;
};

struct PublicFolderReady {
    QString token;
    PublicLinkMetadata metadata;
    QStringList pathSegments;
    QList<PublicFolderEntry> entries;
    std::optional<QString> sessionToken;
    bool listing = false;
    PublicFolderSort sort = PublicFolderSort::nameAsc;
    bool uploading = false;

    // None at the root, else the segments joined with "/".
    std::optional<QString> currentPath() const
    {
        if (pathSegments.isEmpty())
            return std::nullopt;
        return pathSegments.join(QLatin1Char('/'));
    }

    bool operator==(const PublicFolderReady&) const = default;
};

struct PublicFileReady {
    QString token;
    PublicLinkMetadata metadata;
    std::optional<QString> sessionToken;

    bool operator==(const PublicFileReady&) const = default;
};

using PublicFolderState = std::variant<PublicFolderInitial, PublicFolderLoading, PublicFolderPasswordRequired,
    PublicFolderConditional, PublicFolderError, PublicFolderReady, PublicFileReady>;

// Folders first, then files, each group by the sort; ties by lower-case name, ascending.
QList<PublicFolderEntry> sortPublicEntries(QList<PublicFolderEntry> entries, PublicFolderSort sort);

} // namespace korvane
