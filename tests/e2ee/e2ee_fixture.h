#pragma once

#include "core/common/clock.h"
#include "features/e2ee/application/e2ee_keys_cubit.h"
#include "features/e2ee/data/e2ee_remote_datasource.h"
#include "features/e2ee/data/keypair_service.h"
#include "features/e2ee/data/x25519_key_material.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/http_client.h"
#include "support/fake_e2ee_keys.h"
#include "support/fake_service.h"

#include <QByteArray>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <memory>

namespace korvane::test {

// The private keys of the X25519 test vectors published with the algorithm (Alice and
// Bob), and their published public keys.
inline std::array<unsigned char, 32> x25519Bytes(const char* hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    std::array<unsigned char, 32> out {};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}
inline const char* const kAlicePrivateHex = "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a";
inline const char* const kBobPrivateHex = "5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb";

// The real HTTP client, registry data source, key-pair service and state holder against
// the loopback HTTPS fake service, with the secure store in memory.
struct E2eeFixture {
    FakeService service { FakeService::Tls };
    FakeE2eeKeys registry { service };
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    ManualClock clock { QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC) };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<E2eeRemoteDatasource> remote;
    std::unique_ptr<KeypairService> keypairs;

    // A store left on hold by a failed test would stall the process-wide gate, and with
    // it every later test.
    ~E2eeFixture() { store->release(); }

    // Without a key source, keys come from OpenSSL's random source.
    bool start(KeypairService::KeySource source = {})
    {
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<E2eeRemoteDatasource>(*client, clock);
        keypairs = std::make_unique<KeypairService>(store, std::move(source));
        return true;
    }

    std::unique_ptr<E2eeKeysCubit> makeCubit() { return std::make_unique<E2eeKeysCubit>(*remote, *keypairs); }

    int requests(const QByteArray& method, const QString& pattern) const
    {
        return int(service.requestsTo(method, pattern).size());
    }
};

inline KeypairService::KeySource fixedKeySource(const char* privateHex)
{
    return [privateHex](X25519KeyMaterial& out) { x25519KeyMaterialFromPrivate(x25519Bytes(privateHex), out); };
}

inline QJsonObject keyJson(const QString& fingerprint, const QString& label = {}, const QString& revokedAt = {})
{
    QJsonObject key { { "fingerprint", fingerprint }, { "algorithm", "X25519" },
        { "createdAt", "2026-03-07T10:15:00Z" } };
    if (!label.isEmpty())
        key.insert("label", label);
    if (!revokedAt.isEmpty())
        key.insert("revokedAt", revokedAt);
    return key;
}

} // namespace korvane::test
