#include "core/device/device_id_provider.h"

#include "platform_adapter/preferences.h"

#include <QUuid>

namespace korvane {

DeviceIdProvider::DeviceIdProvider(Preferences& preferences, UuidGenerator uuid)
    : m_preferences(preferences)
    , m_uuid(std::move(uuid))
{
    if (!m_uuid)
        m_uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

QCoro::Task<QString> DeviceIdProvider::get()
{
    if (m_cached) {
        // A copy: QCoro 0.8 moves from an lvalue given to co_return.
        const QString cached = *m_cached;
        co_return cached;
    }
    QCoro::Task<QString> reading = m_firstRead.run([this] { return readOrCreate(); });
    QString id = co_await std::move(reading);
    co_return id;
}

QCoro::Task<QString> DeviceIdProvider::readOrCreate()
{
    // Another flight may have landed while this caller waited to start one.
    if (m_cached) {
        const QString cached = *m_cached;
        co_return cached;
    }
    QString id = m_preferences.getString(preferenceKey).value_or(QString());
    if (id.isEmpty()) {
        id = m_uuid();
        m_preferences.setString(preferenceKey, id);
    }
    m_cached = id;
    co_return id;
}

} // namespace korvane
