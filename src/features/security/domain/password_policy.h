#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The rules a new password must meet before it is sent. Lengths count UTF-16 code units;
// the character classes are ASCII only.
class PasswordPolicy {
public:
    PasswordPolicy() = delete;

    static constexpr int minLength = 8;
    static constexpr int maxLength = 128;

    // The first failing rule's message, none when the password passes. Not trimmed.
    static std::optional<QString> validate(const QString& password);
};

} // namespace korvane
