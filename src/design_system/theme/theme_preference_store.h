#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace korvane {

// The reads and the write the theme holder needs from the plain preferences store.
struct ThemePreferenceStore {
    std::function<std::optional<QString>(const QString& key)> readString;
    std::function<std::optional<qint64>(const QString& key)> readInt;
    // Finishes when the value is stored; throws when it cannot be.
    std::function<QCoro::Task<void>(const QString& key, const QString& value)> writeString;
};

} // namespace korvane
