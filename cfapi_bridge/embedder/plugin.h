#pragma once

namespace korvane::embedder {

// A plug-in object owned by its registrar and destroyed with it.
class Plugin {
public:
    virtual ~Plugin() = default;
};

} // namespace korvane::embedder
