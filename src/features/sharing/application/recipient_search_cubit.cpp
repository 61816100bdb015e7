/*
 * Turns typed text into published search states. query() answers from the memo or arms the timer,
 * whose run calls search(); retry() calls search() directly. They share m_generation: search()
 * takes a new number before asking and publishes its outcome only while that number is current.
 * After the wait, the lifetime watch is checked before a member is touched, because the holder may
 * be gone by then.
 */
#include "features/sharing/application/recipient_search_cubit.h"

#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "features/sharing/application/search_debounce_timer.h"
#include "features/sharing/application/sharing_log.h"
#include "features/sharing/data/share_remote_datasource.h"

#include <exception>

namespace korvane {

RecipientSearchCubit::RecipientSearchCubit(
    ShareRemoteDatasource& remote, const Clock& clock, std::unique_ptr<SearchDebounceTimer> timer, QObject* parent)
    : StateHolder<RecipientSearchState>(RecipientSearchInitial {}, parent)
    , m_remote(remote)
    , m_clock(clock)
    , m_timer(timer ? std::move(timer) : std::make_unique<QtSearchDebounceTimer>())
{
}

// Defined here because destroying the unique_ptr needs the complete SearchDebounceTimer, which the
// header only declares.
RecipientSearchCubit::~RecipientSearchCubit() = default;

void RecipientSearchCubit::query(const QString& text)
{
    if (isClosed())
        return;
    const QString trimmed = text.trimmed();
    m_timer->cancel();
    if (trimmed.size() < kMinLength) {
        // Without a last text, retry() does nothing, so a text that became too short cannot be
        // searched again.
        m_lastText.reset();
        ++m_generation;
        publish(RecipientSearchInitial {});
        return;
    }
    m_lastText = trimmed;
    const QDateTime now = m_clock.nowUtc();
    for (qsizetype i = 0; i < m_memo.size(); ++i) {
        if (m_memo.at(i).text != trimmed)
            continue;
        // An answer 60,000 ms old is still served; at 60,001 ms it is removed and the text is
        // asked again after the delay.
        if (m_memo.at(i).answeredAt.msecsTo(now) <= kMemoLifetimeMs) {
            ++m_generation;
            publishResults(m_memo.at(i).results);
            return;
        }
        m_memo.removeAt(i);
        break;
    }
    m_timer->start(kDebounceMs,
        [this, trimmed] { fireAndForget(search(trimmed), QStringLiteral("recherche de destinataires")); });
}

void RecipientSearchCubit::clear()
{
    m_timer->cancel();
    ++m_generation;
    m_lastText.reset();
    publish(RecipientSearchInitial {});
}

QCoro::Task<> RecipientSearchCubit::retry()
{
    if (!m_lastText || isClosed())
        co_return;
    // A delayed run still armed for this text would otherwise repeat the search.
    m_timer->cancel();
    QCoro::Task<> searching = search(*m_lastText);
    co_await std::move(searching);
}

void RecipientSearchCubit::close()
{
    // A run left armed would start a search after the holder has closed.
    m_timer->cancel();
    StateHolder<RecipientSearchState>::close();
}

QList<QString> RecipientSearchCubit::memorisedTexts() const
{
    QList<QString> texts;
    for (const MemoEntry& entry : m_memo)
        texts.append(entry.text);
    return texts;
}

QCoro::Task<> RecipientSearchCubit::search(QString text)
{
    const LifetimeGuard::Watch alive = watch();
    const quint64 generation = ++m_generation;
    publish(RecipientSearchLoading {});
    ShareRemoteDatasource& remote = m_remote;
    QList<Recipient> results;
    std::exception_ptr error;
    try {
        QCoro::Task<QList<Recipient>> asking = remote.searchRecipients(text);
        const QList<Recipient> answer = co_await std::move(asking);
        for (const Recipient& recipient : answer) {
            // Recipients without an id or of unknown type are left out, so an answer holding
            // nothing else is published as empty.
            if (!recipient.id.isEmpty() && recipient.type != SharePrincipalType::unknown)
                results.append(recipient);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            qCWarning(lcSharing).noquote() << "RecipientSearchCubit: Echec de la recherche de destinataires:"
                                           << failure.what();
        } catch (...) {
            qCWarning(lcSharing) << "RecipientSearchCubit: Echec de la recherche de destinataires";
        }
        // A failure is logged even when stale, but published only for the current search. It is
        // not memorised, so typing the same text again can ask the service again.
        if (alive && generation == m_generation)
            publish(RecipientSearchError {});
        co_return;
    }
    if (!alive)
        co_return;
    // Remembered even when stale: the user may type the text again.
    memorise(text, results);
    if (generation == m_generation)
        publishResults(results);
}

void RecipientSearchCubit::memorise(const QString& text, const QList<Recipient>& results)
{
    const MemoEntry entry { text, m_clock.nowUtc(), results };
    for (MemoEntry& existing : m_memo) {
        if (existing.text == text) {
            // A text answered again takes the new time and results but keeps its place in the
            // list, and that place decides when it is dropped.
            existing = entry;
            return;
        }
    }
    // With 24 texts held, a new one removes the first before it is appended, so the list stays at
    // 24.
    if (m_memo.size() >= kMemoCapacity)
        m_memo.removeFirst();
    m_memo.append(entry);
}

void RecipientSearchCubit::publishResults(const QList<Recipient>& results)
{
    if (results.isEmpty())
        publish(RecipientSearchEmpty {});
    else
        publish(RecipientSearchLoaded { results });
}

} // namespace korvane

#include "moc_recipient_search_cubit.cpp"
