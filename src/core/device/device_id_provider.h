#pragma once

#include "core/common/single_flight.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace korvane {

class Preferences;

// The installation's identifier: a random UUID v4 made on first use, kept in the plain
// preferences under "korvane.device_id" and sent as the header "X-Device-Id". It
// survives the local data purge and the uninstall cleanup.
class DeviceIdProvider {
public:
    using UuidGenerator = std::function<QString()>;

    static inline const QString preferenceKey = QStringLiteral("korvane.device_id");
    static inline const QByteArray headerName = QByteArrayLiteral("X-Device-Id");

    // Without a generator, random UUIDs v4 in their lower-case 36-character form.
    explicit DeviceIdProvider(Preferences& preferences, UuidGenerator uuid = {});

    // The id; a failure of the preferences store reaches the caller. Callers that
    // overlap before the id is known share one read (and at most one creation).
    QCoro::Task<QString> get();

private:
    QCoro::Task<QString> readOrCreate();

    Preferences& m_preferences;
    UuidGenerator m_uuid;
    std::optional<QString> m_cached;
    SingleFlight<QString> m_firstRead;
};

} // namespace korvane
