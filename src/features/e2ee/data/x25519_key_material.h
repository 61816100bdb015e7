#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <stdexcept>

namespace korvane {

// The raw halves of one X25519 key pair. Both are wiped (OPENSSL_cleanse) when the
// object goes; it can be neither copied nor moved, so no other copy is left behind.
struct X25519KeyMaterial {
    static constexpr std::size_t kKeySize = 32;

    std::array<unsigned char, kKeySize> privateKey {};
    std::array<unsigned char, kKeySize> publicKey {};

    X25519KeyMaterial() = default;
    ~X25519KeyMaterial();
    X25519KeyMaterial(const X25519KeyMaterial&) = delete;
    X25519KeyMaterial& operator=(const X25519KeyMaterial&) = delete;
};

// OpenSSL could not make or read a key. Its text never holds key material.
class X25519Error : public std::runtime_error {
public:
    explicit X25519Error(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// A new key pair from OpenSSL's secure random source. Throws X25519Error.
void generateX25519KeyMaterial(X25519KeyMaterial& out);

// The pair of a given private key, its public half derived by OpenSSL. Throws X25519Error.
void x25519KeyMaterialFromPrivate(
    const std::array<unsigned char, X25519KeyMaterial::kKeySize>& privateKey, X25519KeyMaterial& out);

} // namespace korvane
