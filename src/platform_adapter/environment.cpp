/*
 * Builds the fallback lookups on variable(), the call a subclass supplies, so both helpers follow
 * whatever source that subclass reads.
 */
#include "platform_adapter/environment.h"

namespace korvane {

QString Environment::variableOr(const QString& name, const QString& fallback) const
{
    const std::optional<QString> value = variable(name);
    return value ? *value : fallback;
}

QString Environment::userName() const
{
    for (const QString& name : { QStringLiteral("USERNAME"), QStringLiteral("USER") }) {
        const QString value = variableOr(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace korvane
