#pragma once

#include "design_system/support/row_focus_place.h"
#include "features/security/domain/active_session.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace korvane {

class AppIconButton;
class Clock;
class SecuritySectionCard;
class SessionsCubit;

// The sessions section of the security page: the signed-in devices, revoking one of them
// or all the others after a confirmation.
class SessionsSection : public QWidget {
    Q_OBJECT
public:
    SessionsSection(SessionsCubit& cubit, const Clock& clock, QWidget* parent = nullptr);

    // The confirmation's message for revoking one session (plain text: the label comes
    // from the service).
    static QString revokeMessage(const ActiveSession& session);

private:
    void render();
    void renderBody();
    void restorePlace();
    QList<QWidget*> rows() const;
    QWidget* buildList();
    void askRevoke(const ActiveSession& session);
    void askRevokeOthers();

    SessionsCubit& m_cubit;
    const Clock& m_clock;
    SecuritySectionCard* m_card;
    AppIconButton* m_refresh;
    // Where the keyboard was in the list before it was rebuilt.
    RowFocusPlace m_place;
};

} // namespace korvane
