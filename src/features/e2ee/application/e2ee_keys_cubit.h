#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/e2ee/application/e2ee_keys_state.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

namespace korvane {

class E2eeRemoteDatasource;
class KeypairService;

// The state of the encryption keys page: the user's registered keys, and creating or
// revoking one. Every error of an operation ends in E2eeKeysError, so no state is left
// busy or loading. One generation or revocation runs at a time; a call made while one
// runs is ignored. An operation under way when the holder is closed still completes
// (the service and the secure store stay consistent) but publishes nothing.
class E2eeKeysCubit : public StateHolder<E2eeKeysState> {
    Q_OBJECT
public:
    E2eeKeysCubit(E2eeRemoteDatasource& remote, KeypairService& keypairs, QObject* parent = nullptr);

    // Loading, then the list (kept busy while an operation still runs) or the error. Of
    // overlapping loads, only the last one asked for publishes.
    QCoro::Task<> load();
    // Makes a pair (its private half stored), registers its public half, then reloads.
    // A private half stored before a failed registration stays stored.
    QCoro::Task<> generateAndRegister(std::optional<QString> label);
    // Revokes the key on the service, deletes its stored private half (a key made on
    // another device has none here), then reloads. When the service refuses, the
    // private half stays.
    QCoro::Task<> revoke(QString fingerprint);

    bool isOperationRunning() const { return m_operationRunning; }

private:
    bool beginOperation(const char* name);
    // Lets the next operation in, then publishes the error or reloads.
    QCoro::Task<> finishOperation(std::exception_ptr error);
    void publishFailure(std::exception_ptr error);

    E2eeRemoteDatasource& m_remote;
    KeypairService& m_keypairs;
    bool m_operationRunning = false;
    // Of overlapping loads only the newest publishes.
    LifetimeGuard m_loads;
    // An operation finishes on a closed holder (its flag, its log), so it watches the
    // object itself, which only goes with the holder.
    LifetimeGuard m_operations;
};

} // namespace korvane
