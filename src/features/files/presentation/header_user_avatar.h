#pragma once

#include <QWidget>

namespace korvane {

class AppAvatar;
class AuthCubit;

// The signed-in user's small avatar at the right of the browser's top bar, with the
// user's name as tooltip; nothing while nobody is signed in. A tap opens the settings.
class HeaderUserAvatar : public QWidget {
    Q_OBJECT
public:
    explicit HeaderUserAvatar(AuthCubit* session, QWidget* parent = nullptr);

private:
    void refresh();

    AuthCubit* m_session;
    AppAvatar* m_avatar;
};

} // namespace korvane
