#pragma once

#include "core/common/lifetime_guard.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace korvane {

// A call's failure as an action reports it: a Failure as thrown, anything else as an
// unknown failure, so an action that did not happen never looks done.
inline Failure failureOfCall(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return *failure;
    return UnknownFailure(QString::fromUtf8(error.what()));
}

// The optimistic sequence of an action on a listing, written once:
//   begin()   takes the snapshot and shows the action's effect at once;
//   attempt() awaits the call; on failure it takes the effect back and reports, unless
//             the holder went away meanwhile;
//   then the action settles what succeeded.
//
// Effect is a small value type that knows the holder:
//   std::optional<Snapshot> show()          the snapshot, once the effect is shown;
//                                           nothing when there is nothing to act on
//   void takeBack(const Failure& failure)   restores what show() changed and reports
//
// A success hands the result back even when the holder went away during the call: what
// the service did must still reach the cache and the other screens. The action checks
// alive() before it touches the holder again.
template <typename Effect> class OptimisticAction {
public:
    using Snapshot = typename std::invoke_result_t<decltype(&Effect::show), Effect&>::value_type;

    // `alive` is the holder's watch, taken before anything is awaited.
    static std::optional<OptimisticAction> begin(Effect effect, LifetimeGuard::Watch alive)
    {
        std::optional<Snapshot> snapshot = effect.show();
        if (!snapshot)
            return std::nullopt;
        return OptimisticAction(std::move(effect), std::move(*snapshot), std::move(alive));
    }

    const Snapshot& snapshot() const { return m_snapshot; }
    bool alive() const { return m_alive.alive(); }

    // The call's result, or nothing when it failed. The call is a task the action started
    // after begin(), so the effect is on screen before the request leaves.
    template <typename Result> QCoro::Task<std::optional<Result>> attempt(QCoro::Task<Result> call)
    {
        std::optional<Failure> failure;
        try {
            Result result = co_await std::move(call);
            co_return std::optional<Result>(std::move(result));
        } catch (const std::exception& error) {
            failure = failureOfCall(error);
        }
        if (m_alive)
            m_effect.takeBack(*failure);
        co_return std::nullopt;
    }

    // For a call with no result: true when it succeeded.
    QCoro::Task<bool> attempt(QCoro::Task<> call)
    {
        std::optional<Failure> failure;
        try {
            co_await std::move(call);
            co_return true;
        } catch (const std::exception& error) {
            failure = failureOfCall(error);
        }
        if (m_alive)
            m_effect.takeBack(*failure);
        co_return false;
    }

private:
    OptimisticAction(Effect effect, Snapshot snapshot, LifetimeGuard::Watch alive)
        : m_effect(std::move(effect))
        , m_snapshot(std::move(snapshot))
        , m_alive(std::move(alive))
    {
    }

    Effect m_effect;
    Snapshot m_snapshot;
    LifetimeGuard::Watch m_alive;
};

} // namespace korvane
