#pragma once

#include "design_system/support/row_focus_place.h"
#include "features/organizations/domain/org_models.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class AppButton;
class AppIconButton;
class AppTextField;
class AuthCubit;
class OrgInvitationsCubit;
class OrgMembersCubit;
struct OrgMembersLoaded;
class OrganizationRepository;

struct OrganizationPageDependencies {
    AuthCubit& session;
    OrganizationRepository& repository;
    // The active organization of the access token.
    std::function<QCoro::Task<std::optional<QString>>()> activeOrganizationId;
    // The base of invitation links.
    QString publicShareBase;
    std::function<void()> onBack;
};

// The members of the active organization, as the signed-in user's role allows.
class OrganizationView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 600;
    static constexpr int kSearchFromMembers = 8;

    OrganizationView(OrganizationRepository& repository, QString organizationId, QString userId,
        std::optional<OrgRole> role, QString publicShareBase, std::function<void()> onBack, QWidget* parent = nullptr);
    ~OrganizationView() override;

    OrgMembersCubit& members() const { return *m_members; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void renderTable();
    void renderRows(const OrgMembersLoaded& loaded);
    void refreshActions();
    QWidget* memberRow(const OrgMember& member);
    void showRowMenu(const OrgMember& member, const QPoint& globalPosition);
    QCoro::Task<> changeRole(OrgMember member, OrgRole role);
    QCoro::Task<> removeMember(OrgMember member);
    QCoro::Task<> leave();
    QCoro::Task<> invite();
    void feedback(const std::optional<Failure>& failure, const QString& success);
    QString labelOf(const OrgMember& member) const;
    // The table is rebuilt on every change of the list: the keyboard keeps its place
    // in it (the same row, or the one now there, or the last), parked on the view while
    // the list reloads.
    void keepTablePlace();
    void restoreTablePlace();

    std::unique_ptr<OrgMembersCubit> m_members;
    std::unique_ptr<OrgInvitationsCubit> m_invitations;
    OrganizationRepository& m_repository;
    QString m_organizationId;
    QString m_userId;
    const std::optional<OrgRole> m_role;
    QString m_publicShareBase;
    QString m_search;
    bool m_compact = false;
    AppIconButton* m_refresh = nullptr;
    AppButton* m_invite = nullptr;
    AppIconButton* m_more = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_list = nullptr;
    AppTextField* m_searchField = nullptr;
    QVBoxLayout* m_tableHost = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_table = nullptr;
    QList<QWidget*> m_tableRows;
    // Where the keyboard stood in the table while it is rebuilt.
    RowFocusPlace m_tablePlace;
};

// "Organisation": resolves the active organization and the user's role in it, then
// shows its members; "Accès refusé" without a session, "Aucune organisation active"
// in the personal space.
class OrganizationPage : public QWidget {
    Q_OBJECT
public:
    explicit OrganizationPage(OrganizationPageDependencies dependencies, QWidget* parent = nullptr);

    OrganizationView* view() const { return m_view; }

private:
    QCoro::Task<> resolveScope(QString subject);
    void showState(QWidget* content);

    OrganizationPageDependencies m_deps;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_content = nullptr;
    QPointer<OrganizationView> m_view;
};

} // namespace korvane
