#pragma once

#include <QObject>
#include <QPointer>
#include <coroutine>

namespace korvane {

// co_await untilDestroyed(page): resumes once the object is gone, however it goes
// (deleted, or with its parent), on a later turn of the event loop, never from inside
// its destructor. An object already gone does not suspend.
//
// A signal awaiter cannot stand in for it: its queued call is addressed to the object,
// which takes it with it when it goes.
class UntilDestroyed {
public:
    explicit UntilDestroyed(QObject* object)
        : m_object(object)
    {
    }
    bool await_ready() const noexcept { return m_object.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept { }

private:
    QPointer<QObject> m_object;
};

inline UntilDestroyed untilDestroyed(QObject* object)
{
    return UntilDestroyed(object);
}

} // namespace korvane
