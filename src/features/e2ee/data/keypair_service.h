#pragma once

#include "features/e2ee/domain/generated_keypair.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace korvane {

class SecureStore;
struct X25519KeyMaterial;

// Makes X25519 key pairs on this device and keeps their private halves in the secure
// store, under "korvane.e2ee.priv." followed by the fingerprint; nothing else ever
// holds a private half. The store's own gate orders these operations with every other
// secure-store operation of the process.
class KeypairService {
public:
    // Fills a key pair; by default a new one from OpenSSL's secure random source.
    using KeySource = std::function<void(X25519KeyMaterial&)>;

    static const QString privateKeyPrefix;

    // A given source is a test hook: known private keys give known texts.
    explicit KeypairService(std::shared_ptr<SecureStore> store, KeySource source = {});

    // Stores the private half first, then returns the public half, its fingerprint and
    // "X25519". Throws X25519Error when OpenSSL fails and SecureStoreError when the
    // store refuses the private half (the pair is then lost: nothing was registered).
    QCoro::Task<GeneratedKeypair> generate();

    // Deletes the stored private half; nothing to do when there is none. Throws
    // SecureStoreError when the store could not delete it.
    QCoro::Task<> deletePrivateKey(QString fingerprint);

    static QString privateKeyEntry(const QString& fingerprint) { return privateKeyPrefix + fingerprint; }

private:
    std::shared_ptr<SecureStore> m_store;
    KeySource m_source;
};

} // namespace korvane
