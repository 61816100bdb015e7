#pragma once

namespace korvane {

class CacheKeyStore;

// Would hold cached content encrypted with the keys of the key store. Registered but
// never requested in this system, so never built; it has no operation.
class EncryptedCacheStore {
public:
    explicit EncryptedCacheStore(CacheKeyStore& keys);

private:
    [[maybe_unused]] CacheKeyStore& m_keys;
};

} // namespace korvane
