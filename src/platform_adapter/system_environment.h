#pragma once

#include "platform_adapter/environment.h"

namespace korvane {

// The real process environment. Windows folder variables that Linux does not set
// answer their Linux counterparts, so paths built from them are never relative:
// USERPROFILE gives the home folder and LOCALAPPDATA the XDG state folder (see
// XdgPlatformPaths). A variable that is set is always answered as it is.
class SystemEnvironment final : public Environment {
public:
    std::optional<QString> variable(const QString& name) const override;
    std::optional<QString> hostName() const override;
    QString executablePath() const override;
};

} // namespace korvane
