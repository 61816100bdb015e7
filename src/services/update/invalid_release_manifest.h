#pragma once

#include <QString>
#include <stdexcept>

namespace korvane {

// A release manifest that cannot be trusted as it stands: a member of the wrong type,
// or an installer address that is not HTTPS.
class InvalidReleaseManifest : public std::runtime_error {
public:
    explicit InvalidReleaseManifest(const QString& reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};

} // namespace korvane
