#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <list>
#include <utility>

namespace korvane {

// Values by key, least recently used first, bounded by a number of entries and a total
// cost. A lookup moves its entry to the most recent end.
template <typename V> class LruCache {
public:
    using Cost = std::function<qint64(const V&)>;

    LruCache(qsizetype maxEntries, qint64 maxCost, Cost cost)
        : m_maxEntries(maxEntries)
        , m_maxCost(maxCost)
        , m_cost(std::move(cost))
    {
    }

    bool contains(const QString& key) const { return m_index.contains(key); }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    qint64 totalCost() const { return m_total; }

    // The value, marked as just used; null when absent.
    const V* touch(const QString& key)
    {
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return nullptr;
        m_entries.splice(m_entries.end(), m_entries, found.value());
        return &found.value()->second;
    }

    // Replaces any entry of the key, then evicts the least recently used entries while
    // either bound is exceeded (a value costlier than the bound empties the cache).
    void put(const QString& key, V value)
    {
        remove(key);
        m_total += m_cost(value);
        m_entries.emplace_back(key, std::move(value));
        m_index.insert(key, std::prev(m_entries.end()));
        while (!m_entries.empty() && (size() > m_maxEntries || m_total > m_maxCost)) {
            m_total -= m_cost(m_entries.front().second);
            m_index.remove(m_entries.front().first);
            m_entries.pop_front();
        }
    }

    void remove(const QString& key)
    {
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return;
        m_total -= m_cost(found.value()->second);
        m_entries.erase(found.value());
        m_index.erase(found);
    }

    void clear()
    {
        m_entries.clear();
        m_index.clear();
        m_total = 0;
    }

private:
    using Entries = std::list<std::pair<QString, V>>;

    qsizetype m_maxEntries;
    qint64 m_maxCost;
    Cost m_cost;
    Entries m_entries;
    QHash<QString, typename Entries::iterator> m_index;
    qint64 m_total = 0;
};

} // namespace korvane
