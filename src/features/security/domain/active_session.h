#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

// One signed-in session of the user. Device, address and user agent come from the
// service (and so from whoever signed in): they are plain text wherever they are shown.
struct ActiveSession {
    QString id;
    std::optional<QString> device;
    std::optional<QString> ipAddress;
    std::optional<QString> userAgent;
    // In local time.
    std::optional<QDateTime> issuedAt;
    std::optional<QDateTime> lastSeenAt;
    std::optional<QDateTime> expiresAt;
    // The service says this is the calling device's session.
    bool current = false;

    // The label the session is shown under: the device name, else a browser or
    // application recognised in the user agent, else the user agent cut to 60 characters.
    QString displayDevice() const;

    bool operator==(const ActiveSession&) const = default;
};

} // namespace korvane
