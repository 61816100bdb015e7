#pragma once

#include "platform_adapter/path_rules.h"

namespace korvane {

// Windows: "\" and "/" separate, letter case is ignored, drive letters, UNC shares and
// the "\\?\" prefix form roots, device names and <>:"/\|?* are refused in names.
class WindowsPathRules final : public PathRules {
public:
    QChar separator() const override { return QLatin1Char('\\'); }
    bool isSeparator(QChar c) const override { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }
    Qt::CaseSensitivity caseSensitivity() const override { return Qt::CaseInsensitive; }
    bool isAbsolute(const QString& path) const override;
    bool isReservedName(const QString& name) const override;
    bool isInvalidCharacter(QChar c) const override;
    bool isValidFileName(const QString& name) const override;

protected:
    RootSplit splitRoot(const QString& path) const override;
};

} // namespace korvane
