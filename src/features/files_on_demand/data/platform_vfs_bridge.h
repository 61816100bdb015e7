#pragma once

namespace korvane {

// The application's bridge to the files-on-demand plug-in library. Files on demand are not wired
// in this system: the service locator binds it to NoopVfsBridge.
class PlatformVfsBridge {
public:
    virtual ~PlatformVfsBridge() = default;
};

} // namespace korvane
