#include "design_system/feedback/organization_switch_offer.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/toast/app_snackbar.h"

#include <QVBoxLayout>
#include <exception>
#include <utility>

namespace korvane {

OrganizationSwitchOffer::OrganizationSwitchOffer(OrganizationSwitch organizationSwitch, QWidget* parent)
    : QWidget(parent)
    , m_switch(std::move(organizationSwitch))
{
    setObjectName(QStringLiteral("organizationSwitchOffer"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    if (m_switch)
        fireAndForget(load(), QStringLiteral("organisations de l'utilisateur"));
}

QCoro::Task<> OrganizationSwitchOffer::load()
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    QList<OrganizationWorkspace> workspaces;
    try {
        QCoro::Task<QList<OrganizationWorkspace>> listing = m_switch.organizations();
        workspaces = co_await std::move(listing);
    } catch (const std::exception&) {
        // Nothing offered: the page's own text still says what is missing.
    }
    if (!alive)
        co_return;
    for (const OrganizationWorkspace& workspace : std::as_const(workspaces)) {
        // The name is the service's: AppButton shows it as plain text.
        auto* button = new AppButton(QStringLiteral("Ouvrir « %1 »").arg(workspace.name), AppButtonVariant::Primary, this);
        button->setObjectName(QStringLiteral("organizationSwitchButton"));
        button->setLeadingIcon(AppIconGlyph::Business);
        connect(button, &AppButton::clicked, this,
            [this, workspace] { fireAndForget(open(workspace), QStringLiteral("ouverture d'une organisation")); });
        m_column->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons.append(button);
    }
}

QCoro::Task<> OrganizationSwitchOffer::open(OrganizationWorkspace workspace)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    for (QWidget* button : std::as_const(m_buttons))
        button->setEnabled(false);
    bool opened = false;
    try {
        QCoro::Task<bool> opening = m_switch.open(workspace.driveId);
        opened = co_await std::move(opening);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!alive)
        co_return;
    for (QWidget* button : std::as_const(m_buttons))
        button->setEnabled(true);
    if (!opened) {
        AppSnackbar::error(this, QStringLiteral("Impossible d'ouvrir l'organisation « %1 ».").arg(workspace.name));
        co_return;
    }
    Q_EMIT switched();
}

} // namespace korvane

#include "moc_organization_switch_offer.cpp"
