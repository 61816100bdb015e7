#include "core/device/device_id_provider.h"

#include "platform_adapter/preferences.h"

#include <QUuid>

namespace korvane {

DeviceIdProvider::DeviceIdProvider(Preferences& preferences)
    : m_preferences(preferences)
{
}

QCoro::Task<QString> DeviceIdProvider::get()
{
    if (m_cached)
        co_return *m_cached;
    QString id = m_preferences.getString(kPreferenceKey).value_or(QString());
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_preferences.setString(kPreferenceKey, id);
    }
    m_cached = id;
    co_return id;
}

} // namespace korvane
