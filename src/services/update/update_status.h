#pragma once

#include "services/update/release_manifest.h"

#include <QString>
#include <variant>

namespace korvane {

struct UpdateUpToDate {
    bool operator==(const UpdateUpToDate&) const = default;
};

// A newer release, with the installer address chosen from its manifest. The caller
// offers the address; nothing is downloaded or run here.
struct UpdateAvailable {
    ReleaseManifest manifest;
    QString installerUrl;

    bool operator==(const UpdateAvailable&) const = default;
};

// A newer release whose manifest offers no installer for this system: it reaches the
// user with the system's packages, and no installer of another system is offered.
struct UpdateFromSystemPackages {
    ReleaseManifest manifest;

    bool operator==(const UpdateFromSystemPackages&) const = default;
};

struct UpdateCheckFailed {
    static inline const QString defaultMessage
        = QStringLiteral("Impossible de vérifier les mises à jour. Vérifiez votre connexion et réessayez.");
    QString message = defaultMessage;

    bool operator==(const UpdateCheckFailed&) const = default;
};

using UpdateStatus = std::variant<UpdateUpToDate, UpdateAvailable, UpdateFromSystemPackages, UpdateCheckFailed>;

} // namespace korvane
