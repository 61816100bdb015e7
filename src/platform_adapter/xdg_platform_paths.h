#pragma once

#include "platform_adapter/platform_paths.h"

namespace korvane {

class Environment;

// The per-user folders on Linux, from the XDG base-directory variables:
//   applicationSupportDir   $XDG_DATA_HOME/korvane    (default ~/.local/share/korvane)
//   localApplicationDataDir $XDG_STATE_HOME           (default ~/.local/state)
//   documentsDir            XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (default ~/Documents)
//   userProfileDir          $HOME
//   configDir               $XDG_CONFIG_HOME/korvane  (default ~/.config/korvane)
// Relative values are ignored, as the XDG rules require, so no path is ever relative.
// The environment must outlive this object.
class XdgPlatformPaths final : public PlatformPaths {
public:
    explicit XdgPlatformPaths(const Environment& environment);

    QString applicationSupportDir() const override;
    QString localApplicationDataDir() const override;
    QString documentsDir() const override;
    QString userProfileDir() const override;
    QString configDir() const override;

private:
    QString baseDir(const char* variable, const QString& fallbackBelowHome) const;

    const Environment& m_environment;
};

} // namespace korvane
