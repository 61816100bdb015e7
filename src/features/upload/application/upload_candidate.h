#pragma once

#include <QString>

namespace korvane {

// A local file and the name it gets on the service.
struct UploadCandidate {
    QString localPath;
    QString name;

    bool operator==(const UploadCandidate&) const = default;
};

} // namespace korvane
