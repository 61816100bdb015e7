#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace korvane {

class AppDatabase;
template <typename T> class LiveQuery;

// A watched select: emits updated() with its first result and again after every
// committed write, through the same database object, to a table it reads (once per
// transaction, even when the result did not change). Destroying it stops the watch.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    ~LiveQueryBase() override;
    bool hasValue() const { return m_hasValue; }
    quint64 emissions() const { return m_emissions; }

Q_SIGNALS:
    void updated();
    // A re-run failed; the watch goes on and later writes re-run it again.
    void failed(const QString& message);

protected:
    friend class AppDatabase;
    LiveQueryBase() = default;
    void attach(AppDatabase* database, quint64 id);
    void publish();
    void publishError(const QString& message);

    bool m_hasValue = false;

private:
    QPointer<AppDatabase> m_database;
    quint64 m_id = 0;
    quint64 m_emissions = 0;
};

namespace detail {
// Shared between the worker and the live query: the worker posts results through it,
// and the live query detaches it when destroyed, so nothing is posted to a dead object.
template <typename T> struct LiveSink {
    std::mutex mutex;
    LiveQuery<T>* target = nullptr;
};
} // namespace detail

template <typename T> class LiveQuery final : public LiveQueryBase {
public:
    ~LiveQuery() override
    {
        std::lock_guard lock(m_sink->mutex);
        m_sink->target = nullptr;
    }

    // The latest result; valid once updated() was emitted.
    const T& value() const { return m_value; }

private:
    friend class AppDatabase;
    LiveQuery()
        : m_sink(std::make_shared<detail::LiveSink<T>>())
    {
        m_sink->target = this;
    }

    // Runs on the worker thread.
    static void deliver(
        const std::shared_ptr<detail::LiveSink<T>>& sink, std::shared_ptr<T> value, std::shared_ptr<QString> error)
    {
        std::lock_guard lock(sink->mutex);
        LiveQuery* target = sink->target;
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target,
            [target, value, error] {
                if (error) {
                    target->publishError(*error);
                    return;
                }
                target->m_value = std::move(*value);
                target->m_hasValue = true;
                target->publish();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<detail::LiveSink<T>> m_sink;
    T m_value {};
};

} // namespace korvane
