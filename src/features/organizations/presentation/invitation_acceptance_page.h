#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace korvane {

class AuthCubit;
class Clock;
class InvitationAcceptanceCubit;
class OrganizationRepository;
struct Failure;

struct InvitationAcceptanceDependencies {
    AuthCubit& session;
    OrganizationRepository& repository;
    const Clock& clock;
    // The route's token, possibly empty.
    QString token;
    // The router: "/login" and "/".
    std::function<void(const QString&)> go;
    // The in-memory slot the router reads after a sign-in.
    std::function<void(const QString&)> rememberToken;
    std::function<void()> forgetToken;
    std::function<void()> onBack;
};

// "Invitation": previews an organization invitation and accepts it, or sends a
// signed-out user to sign in and back. The organization name comes from whoever made
// the invitation: it is always shown as plain text.
class InvitationAcceptancePage : public QWidget {
    Q_OBJECT
public:
    explicit InvitationAcceptancePage(InvitationAcceptanceDependencies dependencies, QWidget* parent = nullptr);
    ~InvitationAcceptancePage() override;

    InvitationAcceptanceCubit& cubit() const { return *m_cubit; }

    // The failure panel's message for each kind of failure.
    static QString failureMessage(const Failure& failure);

private:
    void render();
    QWidget* invitationPanel();
    QWidget* failedPanel();
    QWidget* acceptedPanel();
    void signIn();
    void goHome();
    void accept();
    bool signedIn() const;

    InvitationAcceptanceDependencies m_deps;
    std::unique_ptr<InvitationAcceptanceCubit> m_cubit;
    QVBoxLayout* m_body = nullptr;
};

} // namespace korvane
