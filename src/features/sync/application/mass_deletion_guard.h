#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// Holds back a large batch of server-side disappearances until it shows again,
// unchanged, on consecutive pulls: a listing that went wrong once must not empty the
// sync folder. Lives as long as the process, across pulls and engine stops.
class MassDeletionGuard {
public:
    static constexpr int threshold = 20;
    static constexpr int confirmations = 3;

    // vanishedItemIds: the items of the paths about to be deleted; serverListedNothing:
    // the pull saw no item at all. True when the deletions may go ahead.
    bool admit(QStringList vanishedItemIds, bool serverListedNothing);

    const std::optional<QString>& key() const { return m_key; }
    int count() const { return m_count; }

private:
    void reset();

    std::optional<QString> m_key;
    int m_count = 0;
};

} // namespace korvane
