#pragma once

#include "platform_adapter/secure_store.h"

#include <QStringList>
#include <optional>

namespace korvane {

// The secure store over the user's credential store (QtKeychain: the Secret Service on
// Linux, the Credential Manager on Windows), never with a plain-file fallback.
// The credential store cannot list entries, so the store keeps an index of the keys it
// wrote (itself an entry of the same service) and deleteAll removes exactly those. A key
// enters the index only once its value is stored, and a value whose key cannot enter the
// index is removed again, so the index never names a missing secret and every stored
// secret is in it.
class KeychainSecureStore : public SecureStore {
public:
    static inline const QString defaultService = QStringLiteral("korvane");
    static inline const QString indexKey = QStringLiteral("korvane.secure_store.index");

    explicit KeychainSecureStore(QString service = defaultService);

protected:
    QCoro::Task<std::optional<QString>> readEntry(QString key) override;
    QCoro::Task<> writeEntry(QString key, QString value) override;
    QCoro::Task<> deleteEntry(QString key) override;
    QCoro::Task<> deleteAllEntries() override;

    // One call of the credential store each; errors are thrown as SecureStoreError.
    virtual QCoro::Task<std::optional<QString>> readRaw(QString key);
    virtual QCoro::Task<> writeRaw(QString key, QString value);
    virtual QCoro::Task<> deleteRaw(QString key);

private:
    QCoro::Task<> addToIndex(QString key);
    QCoro::Task<QStringList> loadIndex();
    QCoro::Task<> saveIndex(QStringList keys);

    QString m_service;
    std::optional<QStringList> m_index; // loaded once; only this process writes it
};

} // namespace korvane
