#include "core/common/token_checks.h"

#include <cmath>

namespace korvane {

bool isPlainToken(QStringView token)
{
    if (token.isEmpty())
        return false;
    for (const QChar c : token) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

std::optional<qint64> tokenLifetimeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    // Compared as a double first: converting an out-of-range double is undefined.
    if (seconds >= double(maxTokenLifetimeSeconds))
        return maxTokenLifetimeSeconds;
    return qint64(std::trunc(seconds));
}

} // namespace korvane
