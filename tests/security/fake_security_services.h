/*
 * Coroutine fakes for the two security services, with public fields that tests set to choose the
 * answer and to hold it back at a gate.
 */
#pragma once

#include "features/security/data/biometric_service.h"
#include "features/security/data/device_integrity_service.h"
#include "support/gate.h"

#include <QCoroSignal>

namespace korvane::test {

// Answers as told; when a gate is given, each verification waits until it opens.
class FakeBiometricService final : public BiometricService {
public:
    bool available = true;
    bool verifies = true;
    // Not owned; it must outlive a verification that waits on it.
    Gate* gate = nullptr;
    int authenticateCalls = 0;

    QCoro::Task<bool> isAvailable() override { co_return available; }
    QCoro::Task<bool> authenticate() override
    {
        ++authenticateCalls;
        // Copied before the wait, so changing verifies while the gate is closed affects the next
        // call only.
        const bool answer = verifies;
        if (gate)
            co_await qCoro(gate, &Gate::opened);
        co_return answer;
    }
};

class FakeDeviceIntegrityService final : public DeviceIntegrityService {
public:
    DeviceIntegrity verdict = DeviceIntegrity::compromised;
    Gate* gate = nullptr;

    QCoro::Task<DeviceIntegrity> check() override
    {
        const DeviceIntegrity answer = verdict;
        // Without a gate the task finishes within the call itself.
        if (gate)
            co_await qCoro(gate, &Gate::opened);
        co_return answer;
    }
};

} // namespace korvane::test
