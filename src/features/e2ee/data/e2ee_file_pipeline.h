#pragma once

namespace korvane {

class E2eeRemoteDatasource;
class KeypairService;

// The primitives file encryption will use. Building one checks that the crypto library
// offers each of them (AES-256-GCM with 12-byte nonces, X25519, HMAC-SHA-256 and HKDF
// over it with 32-byte output) and keeps none of them: no file content is encrypted or
// decrypted anywhere yet.
class EncryptionPipelineService {
public:
    EncryptionPipelineService();

    static constexpr int keyBytes = 32;
    static constexpr int nonceBytes = 12;
    static constexpr int derivedKeyBytes = 32;

    // False when the crypto library lacks one of the primitives.
    bool primitivesAvailable() const { return m_available; }

private:
    bool m_available = false;
};

// The file-encryption pipeline: registered so that the key management has its
// counterpart, it holds nothing and offers no operation, and nothing asks for it.
class E2eeFilePipeline {
public:
    E2eeFilePipeline(const EncryptionPipelineService&, KeypairService&, E2eeRemoteDatasource&) {}
};

} // namespace korvane
