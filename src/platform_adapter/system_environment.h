#pragma once

#include "platform_adapter/environment.h"

namespace korvane {

// The real process environment.
class SystemEnvironment final : public Environment {
public:
    std::optional<QString> variable(const QString& name) const override;
    std::optional<QString> hostName() const override;
    QString executablePath() const override;
};

} // namespace korvane
