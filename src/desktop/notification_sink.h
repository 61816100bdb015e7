#pragma once

#include <QString>

namespace korvane {

// One way of showing desktop notifications; set up once, then shown into. Either call may
// throw on a platform failure.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    // True when notifications can be shown under that application name.
    virtual bool setUp(const QString& applicationName) = 0;
    // Title and body are plain text.
    virtual void show(const QString& title, const QString& body) = 0;
};

} // namespace korvane
