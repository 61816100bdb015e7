#pragma once

#include <QString>

namespace korvane {

// What the system answered when asked to open a local file with its application.
enum class OpenStatus { Success, NoAppToOpen, PermissionDenied, FileNotFound, Error };

struct OpenResult {
    OpenStatus status = OpenStatus::Success;
    QString message;

    bool operator==(const OpenResult&) const = default;
};

} // namespace korvane
