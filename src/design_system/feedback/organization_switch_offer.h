#pragma once

#include "core/common/organization_switch.h"
#include "core/common/lifetime_guard.h"

#include <QWidget>

class QVBoxLayout;

namespace korvane {

// Under "Aucune organisation active": one button per organization of the user, which
// makes it the working context; "switched" follows once it is. Shows nothing while the
// organizations load; a line on how to join one when the user belongs to none, and a
// retry when they could not be listed.
class OrganizationSwitchOffer : public QWidget {
    Q_OBJECT
public:
    explicit OrganizationSwitchOffer(OrganizationSwitch organizationSwitch, QWidget* parent = nullptr);

Q_SIGNALS:
    void switched();

private:
    QCoro::Task<> load();
    QCoro::Task<> open(OrganizationWorkspace workspace);
    void clear();
    void addNote(const QString& text);

    OrganizationSwitch m_switch;
    QVBoxLayout* m_column = nullptr;
    QList<QWidget*> m_buttons;
    QList<QWidget*> m_shown;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
