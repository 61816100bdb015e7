/*
 * Shows one of two screens, the keys or a notice that they are reserved, according to the
 * session's user. Each session change runs refreshAccess(), which replaces the screen only when
 * the access itself has changed. The dependencies are kept for the page's life because a later
 * switch needs them again.
 */
#include "features/e2ee/presentation/e2ee_settings_page.h"

#include "auth_session/auth_cubit.h"
#include "design_system/feedback/empty_state.h"
#include "features/e2ee/application/e2ee_keys_cubit.h"
#include "features/e2ee/presentation/e2ee_keys_body.h"
#include "features/e2ee/presentation/e2ee_top_bar.h"

#include <QVBoxLayout>

namespace korvane {

namespace {

bool sessionHasBusinessTier(const AuthCubit& session)
{
    // Null unless the session is in the authenticated state, so a signed-out session counts as
    // having no business tier.
    const auto* authenticated = session.as<Authenticated>();
    return authenticated && authenticated->user.hasBusinessTier();
}

} // namespace

E2eeSettingsPage::E2eeSettingsPage(E2eeSettingsDependencies deps, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("e2eeSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(m_deps.session, &StateHolderBase::stateChanged, this, &E2eeSettingsPage::refreshAccess);
    refreshAccess();
}

void E2eeSettingsPage::refreshAccess()
{
    const bool granted = sessionHasBusinessTier(*m_deps.session);
    // Other session changes keep the screen, so the keys are not loaded again and the scroll
    // position stays. The first call has no screen yet and always builds one.
    if (m_screen && granted == m_keysShown)
        return;
    if (m_screen) {
        layout()->removeWidget(m_screen);
        m_screen->hide();
        // Deferred, so code of the old screen that may still be running can finish first.
        m_screen->deleteLater();
    }
    m_keysShown = granted;
    // Each keys screen gets a fresh cubit that it owns, and goBack is copied rather than moved so
    // that the next screen can have it too.
    m_screen = granted ? new E2eeKeysBody(m_deps.makeKeysCubit(), m_deps.goBack, this) : buildReservedScreen();
    layout()->addWidget(m_screen);
}

QWidget* E2eeSettingsPage::buildReservedScreen()
{
    auto* screen = new QWidget(this);
    screen->setObjectName(QStringLiteral("reservedScreen"));
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new E2eeTopBar(QStringLiteral("Chiffrement E2EE"), m_deps.goBack, screen));
    column->addWidget(
        new EmptyState(AppIconGlyph::Lock, QStringLiteral("Réservé aux tenants Business"),
            QStringLiteral("Le chiffrement de bout-en-bout est inclus dans les offres Business et Quorelle."), nullptr,
            screen),
        1);
    return screen;
}

} // namespace korvane

#include "moc_e2ee_settings_page.cpp"
