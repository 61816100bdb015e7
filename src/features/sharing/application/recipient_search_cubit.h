#pragma once

#include "core/common/state_holder.h"
#include "features/sharing/application/recipient_search_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

namespace korvane {

class Clock;
class SearchDebounceTimer;
class ShareRemoteDatasource;

// The suggestions for what the user types: at least kMinLength characters after
// trimming, asked kDebounceMs after the last keystroke, remembered per text for
// kMemoLifetimeMs (kMemoCapacity texts, the oldest stored dropped first). Only the
// newest search publishes; a memo hit, clear() or a short text make every search in
// flight stale, and nothing is published once the holder is closed.
class RecipientSearchCubit : public StateHolder<RecipientSearchState> {
    Q_OBJECT
public:
    static constexpr int kMinLength = 2;
    static constexpr int kDebounceMs = 300;
    static constexpr qint64 kMemoLifetimeMs = 60'000;
    static constexpr int kMemoCapacity = 24;

    // Without a timer, Qt's.
    RecipientSearchCubit(ShareRemoteDatasource& remote, const Clock& clock,
        std::unique_ptr<SearchDebounceTimer> timer = {}, QObject* parent = nullptr);
    ~RecipientSearchCubit() override;

    void query(const QString& text);
    void clear();
    // Searches the last text again at once, past the memo.
    QCoro::Task<> retry();
    void close() override;

    // The texts remembered, oldest stored first (for tests of the memo's bounds).
    QList<QString> memorisedTexts() const;

private:
    struct MemoEntry {
        QString text;
        QDateTime answeredAt;
        QList<Recipient> results;
    };

    QCoro::Task<> search(QString text);
    void memorise(const QString& text, const QList<Recipient>& results);
    void publishResults(const QList<Recipient>& results);

    ShareRemoteDatasource& m_remote;
    const Clock& m_clock;
    std::unique_ptr<SearchDebounceTimer> m_timer;
    quint64 m_generation = 0;
    std::optional<QString> m_lastText;
    QList<MemoEntry> m_memo;
};

} // namespace korvane
