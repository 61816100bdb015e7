/*
 * Defines the constructor out of line; the class holds no state.
 */
#include "features/secure_cache/data/cache_key_store.h"

namespace korvane {

CacheKeyStore::CacheKeyStore() = default;

} // namespace korvane
