/*
 * Keeps the recent queries as one string list in the preferences. Nothing is cached: each change
 * reads the list, builds a new one and writes it back whole.
 */
#include "features/search/data/search_history_store.h"

#include "features/search/application/search_log.h"
#include "platform_adapter/preferences.h"

namespace korvane {

namespace {
const QString kSearchHistoryKey = QStringLiteral("search_history_v1");
}

SearchHistoryStore::SearchHistoryStore(Preferences& preferences)
    : m_preferences(preferences)
{
}

QStringList SearchHistoryStore::entries() const
{
    return m_preferences.getStringList(kSearchHistoryKey).value_or(QStringList());
}

bool SearchHistoryStore::record(const QString& query)
{
    const QString trimmed = query.trimmed();
    // Too short to keep is not a failure, hence true.
    if (trimmed.size() < kMinLength)
        return true;
    const QString folded = trimmed.toLower();
    // The new text goes first and its older spelling is skipped: recording " budget " over "Plan",
    // "Budget" gives "budget", "Plan".
    QStringList next { trimmed };
    for (const QString& entry : entries()) {
        if (entry.toLower() != folded)
            next.append(entry);
    }
    // Cuts from the end, where the oldest entries are.
    if (next.size() > kCapacity)
        next = next.mid(0, kCapacity);
    return write(next);
}

// Matches as record does, ignoring case and outer spaces.
bool SearchHistoryStore::remove(const QString& query)
{
    const QString folded = query.trimmed().toLower();
    QStringList next;
    for (const QString& entry : entries()) {
        if (entry.toLower() != folded)
            next.append(entry);
    }
    return write(next);
}

bool SearchHistoryStore::write(const QStringList& entries)
{
    try {
        m_preferences.setStringList(kSearchHistoryKey, entries);
        return true;
    } catch (const PreferencesError& error) {
        qCWarning(lcSearch) << "historique de recherche non enregistre :" << error.what();
        return false;
    }
}

} // namespace korvane
