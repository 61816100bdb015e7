#include "features/e2ee/data/keypair_service.h"

#include "features/e2ee/application/e2ee_log.h"
#include "features/e2ee/data/e2ee_key_text.h"
#include "features/e2ee/data/x25519_key_material.h"
#include "platform_adapter/secure_store.h"

#include <exception>

namespace korvane {

const QString KeypairService::privateKeyPrefix = QStringLiteral("korvane.e2ee.priv.");

KeypairService::KeypairService(std::shared_ptr<SecureStore> store, KeySource source)
    : m_store(std::move(store))
    , m_source(source ? std::move(source) : KeySource(generateX25519KeyMaterial))
{
}

QCoro::Task<GeneratedKeypair> KeypairService::generate()
{
    // Copied before the first suspension: the service may not be touched after it.
    std::shared_ptr<SecureStore> store = m_store;
    GeneratedKeypair keypair;
    QString privateText;
    {
        // The raw halves are wiped at the end of this block, before any suspension.
        X25519KeyMaterial material;
        m_source(material);
        keypair.publicKey
            = e2eeKeyText(QLatin1String("PUBLIC KEY"), material.publicKey.data(), material.publicKey.size());
        keypair.fingerprint = e2eeKeyFingerprint(material.publicKey.data(), material.publicKey.size());
        privateText = e2eeKeyText(QLatin1String("PRIVATE KEY"), material.privateKey.data(), material.privateKey.size());
    }
    keypair.algorithm = QStringLiteral("X25519");
    const QString entry = privateKeyEntry(keypair.fingerprint);
    std::exception_ptr error;
    try {
        co_await store->write(entry, privateText);
    } catch (...) {
        error = std::current_exception();
    }
    wipeSecretText(privateText);
    if (error)
        std::rethrow_exception(error);
    qCInfo(lcE2ee).noquote() << "Paire de cles X25519 creee, empreinte" << keypair.fingerprint;
    co_return keypair;
}

QCoro::Task<> KeypairService::deletePrivateKey(QString fingerprint)
{
    // No generated key has an empty fingerprint, so nothing can be stored under it.
    if (fingerprint.isEmpty())
        co_return;
    std::shared_ptr<SecureStore> store = m_store;
    const QString entry = privateKeyEntry(fingerprint);
    co_await store->deleteKeyOrThrow(entry);
}

} // namespace korvane
