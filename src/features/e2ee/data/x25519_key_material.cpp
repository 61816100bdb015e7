/*
 * Makes an X25519 pair, or rebuilds one from a known private half, and copies its raw bytes into
 * an object the caller owns. Both routes end in readRawX25519Halves, and owning pointers free the
 * OpenSSL objects on success and on a throw.
 */
#include "features/e2ee/data/x25519_key_material.h"

#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace korvane {

namespace {

struct X25519PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X25519PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using X25519Pkey = std::unique_ptr<EVP_PKEY, X25519PkeyFree>;
using X25519PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, X25519PkeyCtxFree>;

// Copies both raw halves out of OpenSSL's key; OpenSSL clears its own copy when freed.
void readRawX25519Halves(EVP_PKEY* key, X25519KeyMaterial& out)
{
    // Each size goes in as the buffer's capacity and comes back as the number of bytes written,
    // hence the check against 32 afterwards.
    std::size_t privateSize = out.privateKey.size();
    std::size_t publicSize = out.publicKey.size();
    if (EVP_PKEY_get_raw_private_key(key, out.privateKey.data(), &privateSize) != 1
        || EVP_PKEY_get_raw_public_key(key, out.publicKey.data(), &publicSize) != 1
        || privateSize != X25519KeyMaterial::kKeySize || publicSize != X25519KeyMaterial::kKeySize) {
        // The private half may already have been copied when the public read fails, so it is wiped
        // before the throw.
        OPENSSL_cleanse(out.privateKey.data(), out.privateKey.size());
        throw X25519Error(QStringLiteral("Lecture de la paire de cles X25519 impossible"));
    }
}

} // namespace

X25519KeyMaterial::~X25519KeyMaterial()
{
    // A plain fill could be optimised away here, since the arrays are not read again.
    OPENSSL_cleanse(privateKey.data(), privateKey.size());
    OPENSSL_cleanse(publicKey.data(), publicKey.size());
}

void generateX25519KeyMaterial(X25519KeyMaterial& out)
{
    X25519PkeyCtx context(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    // Null on entry, so that keygen allocates the key; the owning pointer below takes it over.
    EVP_PKEY* generated = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &generated) != 1)
        throw X25519Error(QStringLiteral("Generation de la paire de cles X25519 impossible"));
    const X25519Pkey key(generated);
    readRawX25519Halves(key.get(), out);
}

void x25519KeyMaterialFromPrivate(
    const std::array<unsigned char, X25519KeyMaterial::kKeySize>& privateKey, X25519KeyMaterial& out)
{
    const X25519Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(), privateKey.size()));
    if (!key)
        throw X25519Error(QStringLiteral("Cle privee X25519 refusee"));
    readRawX25519Halves(key.get(), out);
}

} // namespace korvane
