#pragma once

#include "platform_adapter/path_rules.h"

namespace korvane {

// POSIX: "/" separates, letter case counts, only "/" and NUL are refused in names.
class PosixPathRules final : public PathRules {
public:
    QChar separator() const override { return QLatin1Char('/'); }
    bool isSeparator(QChar c) const override { return c == QLatin1Char('/'); }
    Qt::CaseSensitivity caseSensitivity() const override { return Qt::CaseSensitive; }
    bool isAbsolute(const QString& path) const override { return path.startsWith(QLatin1Char('/')); }
    bool isReservedName(const QString&) const override { return false; }
    bool isInvalidCharacter(QChar c) const override { return c == QLatin1Char('/') || c.unicode() == 0; }

protected:
    RootSplit splitRoot(const QString& path) const override
    {
        if (!path.startsWith(QLatin1Char('/')))
            return {};
        return { QStringLiteral("/"), 1 };
    }
};

} // namespace korvane
