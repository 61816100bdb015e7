/*
 * Orders operations as a chain of turns: each one takes the current tail as its predecessor,
 * becomes the new tail, and waits until that predecessor completes.
 */
#include "platform_adapter/secure_store_gate.h"

#include <QCoroSignal>

namespace korvane::detail {

namespace {
std::shared_ptr<SecureStoreTurn>& tail()
{
    // Initially already complete, so the first operation runs at once.
    static std::shared_ptr<SecureStoreTurn> current = [] {
        auto done = std::make_shared<SecureStoreTurn>();
        done->complete();
        return done;
    }();
    return current;
}
} // namespace

SecureStoreTicket takeSecureStoreTicket()
{
    SecureStoreTicket ticket;
    ticket.previous = tail();
    ticket.own = std::make_shared<SecureStoreTurn>();
    tail() = ticket.own;
    return ticket;
}

QCoro::Task<> awaitSecureStoreTurn(std::shared_ptr<SecureStoreTurn> previous)
{
    // A completed turn emits no further signal, so waiting on it would never end.
    if (!previous->isDone())
        co_await qCoro(previous.get(), &SecureStoreTurn::completed);
}

} // namespace korvane::detail

#include "moc_secure_store_gate.cpp"
