/*
 * Publishes the user's public keys as a state and runs the two operations that change them,
 * creation and revocation. One operation runs at a time: beginOperation() takes the flag and marks
 * a loaded list busy, and finishOperation() releases it, then reloads the list or publishes the
 * failure. Loads may overlap, and the latest one wins. As the holder can go away during any wait,
 * each coroutine checks a watch before touching members again.
 */
#include "features/e2ee/application/e2ee_keys_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/e2ee/application/e2ee_log.h"
#include "features/e2ee/data/e2ee_remote_datasource.h"
#include "features/e2ee/data/keypair_service.h"
#include "services/network/failure_mapper.h"

namespace korvane {

E2eeKeysCubit::E2eeKeysCubit(E2eeRemoteDatasource& remote, KeypairService& keypairs, QObject* parent)
    : StateHolder<E2eeKeysState>(E2eeKeysInitial {}, parent)
    , m_remote(remote)
    , m_keypairs(keypairs)
{
}

QCoro::Task<> E2eeKeysCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    // Renewing the guard makes the watch of an earlier load false. If two loads overlap, the first
    // to start publishes neither its list nor its error, even if it finishes last.
    const LifetimeGuard::Watch latest = m_loads.renew();
    publish(E2eeKeysLoading {});
    std::exception_ptr error;
    try {
        QList<UserPublicKey> keys = co_await m_remote.listMyKeys();
        if (!alive || !latest)
            co_return;
        // A reload asked for while an operation runs keeps the list covered until it ends.
        publish(E2eeKeysLoaded { std::move(keys), m_operationRunning });
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive || !latest)
        co_return;
    publishFailure(error);
}

QCoro::Task<> E2eeKeysCubit::generateAndRegister(std::optional<QString> label)
{
    if (!beginOperation("creation"))
        co_return;
    // Kept as a local because the object itself may be gone after a wait, and finishOperation() is
    // a member call.
    const LifetimeGuard::Watch exists = m_operations.watch();
    // The services outlive the holder; the steps go on even if it is closed meanwhile.
    E2eeRemoteDatasource& remote = m_remote;
    KeypairService& keypairs = m_keypairs;
    std::exception_ptr error;
    try {
        const GeneratedKeypair keypair = co_await keypairs.generate();
        const QString fingerprint = keypair.fingerprint;
        const QString publicKey = keypair.publicKey;
        const UserPublicKey registered = co_await remote.registerKey(fingerprint, label, publicKey);
        Q_UNUSED(registered);
        qCInfo(lcE2ee).noquote() << "Cle publique enregistree, empreinte" << fingerprint;
    } catch (...) {
        // The exception is carried out of the handler because C++ forbids co_await inside a catch
        // block, and finishOperation() has to be awaited.
        error = std::current_exception();
    }
    if (exists)
        co_await finishOperation(error);
}

QCoro::Task<> E2eeKeysCubit::revoke(QString fingerprint)
{
    if (!beginOperation("revocation"))
        co_return;
    const LifetimeGuard::Watch exists = m_operations.watch();
    E2eeRemoteDatasource& remote = m_remote;
    KeypairService& keypairs = m_keypairs;
    std::exception_ptr error;
    try {
        co_await remote.revokeKey(fingerprint);
        // Only once the service has accepted: a refused revocation keeps the private half.
        co_await keypairs.deletePrivateKey(fingerprint);
        qCInfo(lcE2ee).noquote() << "Cle revoquee, empreinte" << fingerprint;
    } catch (...) {
        error = std::current_exception();
    }
    if (exists)
        co_await finishOperation(error);
}

bool E2eeKeysCubit::beginOperation(const char* name)
{
    // A second request is dropped, not queued, and its caller gets no error. A closed holder
    // refuses as well.
    if (m_operationRunning || isClosed()) {
        qCInfo(lcE2ee) << "Operation sur les cles ignoree, une autre est en cours:" << name;
        return false;
    }
    // Set before publishing, so a listener that reacts by asking for another operation is refused.
    // It also holds when no list is loaded and nothing is published.
    m_operationRunning = true;
    if (const auto* loaded = as<E2eeKeysLoaded>())
        publish(loaded->withBusy(true));
    return true;
}

QCoro::Task<> E2eeKeysCubit::finishOperation(std::exception_ptr error)
{
    // Cleared before the reload, because load() copies this flag into the state it publishes and
    // the new list would otherwise stay busy.
    m_operationRunning = false;
    if (error)
        publishFailure(error);
    else if (!isClosed())
        co_await load();
}

void E2eeKeysCubit::publishFailure(std::exception_ptr error)
{
    const Failure failure = failureFromException(error);
    qCWarning(lcE2ee).noquote() << "Echec de l'operation sur les cles:" << Failure::kindName(failure.kind())
                                << failure.message();
    publish(E2eeKeysError { failure });
}

} // namespace korvane

#include "moc_e2ee_keys_cubit.cpp"
