/*
 * Probes the crypto library once, when the service object is built: each primitive is looked up
 * and released again, and only the resulting flag is kept.
 */
#include "features/e2ee/data/e2ee_file_pipeline.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>

namespace korvane {

namespace {

struct CipherFree {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct MacFree {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct KdfFree {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// A lookup gives null when the library does not offer the algorithm, so every pointer is tested.
// The two lengths are read only after aes is known to be non-null. The owning pointers release
// whatever was found, even when another lookup failed.
bool pipelinePrimitivesPresent()
{
    const std::unique_ptr<EVP_CIPHER, CipherFree> aes(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr));
    const std::unique_ptr<EVP_MAC, MacFree> hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    const std::unique_ptr<EVP_KDF, KdfFree> hkdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    const std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> x25519(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    return aes && EVP_CIPHER_get_key_length(aes.get()) == EncryptionPipelineService::keyBytes
        && EVP_CIPHER_get_iv_length(aes.get()) == EncryptionPipelineService::nonceBytes && hmac && hkdf && x25519;
}

} // namespace

EncryptionPipelineService::EncryptionPipelineService()
    : m_available(pipelinePrimitivesPresent())
{
}

} // namespace korvane
