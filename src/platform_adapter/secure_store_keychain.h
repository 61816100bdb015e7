#pragma once

#include "platform_adapter/secure_store.h"

#include <QStringList>

namespace korvane {

// The secure store over the user's credential store (QtKeychain: the Secret Service on
// Linux, the Credential Manager on Windows), never with a plain-file fallback.
// The credential store cannot list entries, so the store keeps an index of the keys it
// wrote (itself an entry of the same service) and deleteAll removes exactly those.
class KeychainSecureStore final : public SecureStore {
public:
    static inline const QString defaultService = QStringLiteral("korvane");
    static inline const QString indexKey = QStringLiteral("korvane.secure_store.index");

    explicit KeychainSecureStore(QString service = defaultService);

protected:
    QCoro::Task<std::optional<QString>> readEntry(QString key) override;
    QCoro::Task<> writeEntry(QString key, QString value) override;
    QCoro::Task<> deleteEntry(QString key) override;
    QCoro::Task<> deleteAllEntries() override;

private:
    QCoro::Task<std::optional<QString>> readRaw(QString key);
    QCoro::Task<> writeRaw(QString key, QString value);
    QCoro::Task<> deleteRaw(QString key);
    QCoro::Task<QStringList> loadIndex();
    QCoro::Task<> saveIndex(QStringList keys);

    QString m_service;
    std::optional<QStringList> m_index; // loaded once; only this process writes it
};

} // namespace korvane
