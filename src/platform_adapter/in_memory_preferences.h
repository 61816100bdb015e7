#pragma once

#include "platform_adapter/preferences.h"

#include <QHash>

namespace korvane {

// Preferences held in memory, for tests; they read back exactly as the INI store does.
// setFailWrites(true) makes every write and removal throw PreferencesError.
class InMemoryPreferences final : public Preferences {
public:
    void remove(const QString& key) override;
    bool contains(const QString& key) const override { return m_values.contains(key); }
    QStringList keys() const override;

    void setFailWrites(bool fail) { m_failWrites = fail; }

protected:
    std::optional<QVariant> read(const QString& key) const override;
    void write(const QString& key, const QVariant& value) override;

private:
    void checkWritable() const;

    QHash<QString, QVariant> m_values;
    bool m_failWrites = false;
};

} // namespace korvane
