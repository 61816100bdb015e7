#pragma once

#include "design_system/support/app_icon.h"
#include "features/security/domain/active_session.h"

#include <QWidget>

namespace korvane {

class Clock;

// One session in the sessions section: device icon, label, "Cet appareil" for the
// calling device, address and times relative to the clock, and the revoke button (a
// spinner while this session is being revoked).
class SessionRow : public QWidget {
    Q_OBJECT
public:
    enum class Revocation { None, ThisSession, Other };

    SessionRow(const ActiveSession& session, Revocation revocation, const Clock& clock, QWidget* parent = nullptr);

    // The icon for a device name and user agent: phone, tablet, browser or computer.
    static AppIconGlyph deviceGlyph(const ActiveSession& session);
    // The muted line under the label: address and last activity; empty when neither.
    static QString activityLine(const ActiveSession& session, const QDateTime& now);

Q_SIGNALS:
    void revokeRequested();
};

} // namespace korvane
