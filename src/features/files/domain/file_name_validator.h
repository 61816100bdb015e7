#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The rules for a name typed by the user; no message means the name is accepted.
class FileNameValidator {
public:
    static std::optional<QString> validate(const std::optional<QString>& name);
};

} // namespace korvane
