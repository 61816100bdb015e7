#pragma once

#include "platform_adapter/secure_store.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace korvane {

// A secure store in memory for tests, with scripted failures, a log of what it was asked
// and a hold that keeps operations pending until released.
class InMemorySecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    // Direct access that bypasses the gate, for arranging and checking a test.
    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& value) { m_values.insert(key, value); }
    QStringList keys() const { return m_values.keys(); }

    // Operations as they started: "read <key>", "write <key>", "delete <key>", "deleteAll".
    const QStringList& operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }
    int count(const QString& operation) const { return m_operations.count(operation); }

    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }
    void setFailDeletes(bool fail) { m_failDeletes = fail; }
    // Reads of this key answer the given value whatever was written (a store that
    // accepts a write and reads back something else).
    void setReadOverride(const QString& key, std::optional<QString> value) { m_readOverrides.insert(key, value); }

    // While held, each operation starts (and is logged) but ends only after release().
    void hold() { m_held = true; }
    void release();
    int pendingCount() const { return m_pending; }

Q_SIGNALS:
    void released();

protected:
    QCoro::Task<std::optional<QString>> readEntry(QString key) override;
    QCoro::Task<> writeEntry(QString key, QString value) override;
    QCoro::Task<> deleteEntry(QString key) override;
    QCoro::Task<> deleteAllEntries() override;

private:
    QCoro::Task<> waitWhileHeld();

    QHash<QString, QString> m_values;
    QHash<QString, std::optional<QString>> m_readOverrides;
    QStringList m_operations;
    bool m_failReads = false;
    bool m_failWrites = false;
    bool m_failDeletes = false;
    bool m_held = false;
    int m_pending = 0;
};

} // namespace korvane
