/*
 * Reads one header from a map keyed by lower-case names.
 */
#include "services/network/safe_headers.h"

namespace korvane {

std::optional<QString> SafeHeaders::firstValue(const QHash<QString, QStringList>& headers, QStringView name)
{
    const auto it = headers.constFind(name.toString().toLower());
    if (it == headers.cend() || it->isEmpty())
        return std::nullopt;
    QString value = it->first().trimmed();
    // A blank first value ends the search, even when later values have text.
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace korvane
