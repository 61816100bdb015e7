#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class Preferences;

// The installation's stable random identifier: a UUID v4 kept in the preference
// "korvane.device_id", made on first use (or when the stored value is empty) and read
// from memory afterwards. A failure of the preferences store reaches the caller.
class DeviceIdProvider {
public:
    static inline const QString kPreferenceKey = QStringLiteral("korvane.device_id");

    explicit DeviceIdProvider(Preferences& preferences);

    QCoro::Task<QString> get();

private:
    Preferences& m_preferences;
    std::optional<QString> m_cached;
};

} // namespace korvane
