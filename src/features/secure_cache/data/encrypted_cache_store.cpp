/*
 * Only binds the key store reference, so that store must outlive this object.
 */
#include "features/secure_cache/data/encrypted_cache_store.h"

namespace korvane {

EncryptedCacheStore::EncryptedCacheStore(CacheKeyStore& keys)
    : m_keys(keys)
{
}

} // namespace korvane
