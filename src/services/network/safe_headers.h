#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace korvane {

// Reading response headers, which the HTTP client holds with lower-case names.
class SafeHeaders {
public:
    SafeHeaders() = delete;

    // The first value of the header, trimmed; nullopt when the header is missing, has
    // no value, or its first value is blank. The name matches in any case.
    static std::optional<QString> firstValue(const QHash<QString, QStringList>& headers, QStringView name);
};

} // namespace korvane
