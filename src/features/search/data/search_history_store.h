#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

class Preferences;

// The recent queries under "search_history_v1": newest first, at most kCapacity, one
// entry per text whatever its letter case (the case of its latest recording).
class SearchHistoryStore {
public:
    static constexpr int kCapacity = 10;
    static constexpr int kMinLength = 2;

    explicit SearchHistoryStore(Preferences& preferences);

    QStringList entries() const;
    // Both answer false when the preferences could not be written; the failure is
    // logged, never thrown, so a full disk cannot break the search field.
    bool record(const QString& query);
    bool remove(const QString& query);

private:
    bool write(const QStringList& entries);

    Preferences& m_preferences;
};

} // namespace korvane
