#pragma once

#include <QString>

namespace korvane {

// One registry value that the Explorer integration writes with reg.exe.
struct RegistryOperation {
    QString key; // full path starting with "HKCU"
    QString valueName; // empty: the key's default value
    QString type; // "REG_SZ", "REG_EXPAND_SZ" or "REG_DWORD"
    QString data; // REG_DWORD as "0x" and hexadecimal digits

    bool operator==(const RegistryOperation&) const = default;
};

} // namespace korvane
