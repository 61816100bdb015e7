#pragma once

namespace korvane {

// Would keep the keys of the encrypted cache. Registered but never requested in this
// system, so never built; it has no operation.
class CacheKeyStore {
public:
    CacheKeyStore();
};

} // namespace korvane
