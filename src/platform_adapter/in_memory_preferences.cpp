/*
 * Keeps values in a hash and calls checkWritable() before a write or removal touches it, so a
 * refused change leaves the stored values as they were.
 */
#include "platform_adapter/in_memory_preferences.h"

#include <algorithm>

namespace korvane {

void InMemoryPreferences::checkWritable() const
{
    if (m_failWrites)
        throw PreferencesError("preferences cannot be written");
}

void InMemoryPreferences::remove(const QString& key)
{
    checkWritable();
    m_values.remove(key);
}

QStringList InMemoryPreferences::keys() const
{
    QStringList all = m_values.keys();
    // QHash has no fixed order; sorting makes the list repeatable.
    std::sort(all.begin(), all.end());
    return all;
}

std::optional<QVariant> InMemoryPreferences::read(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

void InMemoryPreferences::write(const QString& key, const QVariant& value)
{
    checkWritable();
    m_values.insert(key, value);
}

} // namespace korvane
