/*
 * Shows the session's user as a clickable avatar. The constructor wires the click to the router
 * and the session's state changes to refresh(), which rereads the state each time and hides the
 * avatar unless it is Authenticated.
 */
#include "features/files/presentation/header_user_avatar.h"

#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_avatar.h"
#include "router/router.h"

#include <QHBoxLayout>

namespace korvane {

HeaderUserAvatar::HeaderUserAvatar(AuthCubit* session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("headerUserAvatar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_avatar = new AppAvatar(QString(), AppAvatarSize::Sm, this);
    m_avatar->setInteractive(true);
    row->addWidget(m_avatar);
    // The settings page opens over the frame; its back action returns to the files.
    connect(m_avatar, &AppAvatar::clicked, this, [this] {
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/settings"));
    });
    // Without a session there is nothing to follow, and refresh() below leaves the avatar hidden.
    if (m_session)
        connect(m_session, &StateHolderBase::stateChanged, this, &HeaderUserAvatar::refresh);
    // The signal reports later changes; the state already reached has to be read once here.
    refresh();
}

void HeaderUserAvatar::refresh()
{
    const auto* authenticated = m_session ? m_session->as<Authenticated>() : nullptr;
    m_avatar->setVisible(authenticated != nullptr);
    if (!authenticated)
        return;
    const AuthUser& user = authenticated->user;
    // An account with an empty name is shown by its email.
    const QString shown = user.name.isEmpty() ? user.email : user.name;
    m_avatar->setName(shown);
    m_avatar->setToolTip(shown);
}

} // namespace korvane

#include "moc_header_user_avatar.cpp"
