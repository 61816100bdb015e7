#pragma once

#include "features/groups/domain/org_group.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class AppIconButton;
class AuthCubit;
class GroupDetailPage;
class GroupListCubit;
class GroupRepository;
class ProgressRing;
class RecipientSearchCubit;

struct GroupsPageDependencies {
    AuthCubit& session;
    GroupRepository& repository;
    // The active organization of the access token.
    std::function<QCoro::Task<std::optional<QString>>()> activeOrganizationId;
    // The add-member search of a group's detail; without it, no search is offered.
    std::function<std::unique_ptr<RecipientSearchCubit>()> makeRecipientSearch;
    std::function<void()> onBack;
};

// Who may change what: managers are the organization's owners and administrators.
struct GroupsScope {
    bool canManage = false;
    std::optional<QString> organizationId;
};

// The groups of one organization, or the detail of one of them in its place.
class GroupsListView : public QWidget {
    Q_OBJECT
public:
    GroupsListView(const GroupsPageDependencies& dependencies, QString organizationId, bool canManage,
        QWidget* parent = nullptr);
    ~GroupsListView() override;

    GroupListCubit& groups() const { return *m_groups; }
    bool canManage() const { return m_canManage; }

private:
    void render();
    void renderList();
    QWidget* groupCard(const OrgGroup& group);
    void showCardMenu(const OrgGroup& group, const QPoint& globalPosition);
    void openDetail(const QString& groupId);
    void backToList();
    // The group's card takes the focus back, ringed, when the keyboard opened the group;
    // else the list itself holds it, with no ring the mouse did not ask for.
    void focusCard(const QString& groupId, bool byKeyboard);
    void keepCardFocus();
    QCoro::Task<> create();
    QCoro::Task<> edit(OrgGroup group);
    QCoro::Task<> remove(OrgGroup group);

    const GroupsPageDependencies& m_deps;
    std::unique_ptr<GroupListCubit> m_groups;
    bool m_canManage = false;
    std::optional<QString> m_openGroupId;
    bool m_openedByKeyboard = false;
    // The group whose card held the focus when the cards went, until they come again.
    std::optional<QString> m_cardFocus;
    QWidget* m_listScreen = nullptr;
    QStackedLayout* m_screens = nullptr;
    QStackedLayout* m_body = nullptr;
    AppIconButton* m_add = nullptr;
    ProgressRing* m_addBusy = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_emptyHost = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    QPointer<GroupDetailPage> m_detail;
};

// "Groupes": resolves the active organization and whether the user manages it, then
// lists its groups; "Accès refusé" without a session, "Aucune organisation active" in
// the personal space.
class GroupsPage : public QWidget {
    Q_OBJECT
public:
    explicit GroupsPage(GroupsPageDependencies dependencies, QWidget* parent = nullptr);

    GroupsListView* view() const { return m_view; }

    static QCoro::Task<GroupsScope> resolveScope(
        GroupRepository& repository, std::function<QCoro::Task<std::optional<QString>>()> activeOrganizationId,
        QString subject);

private:
    QCoro::Task<> enter(QString subject);
    void showState(QWidget* content);
    QWidget* framed(QWidget* content);

    GroupsPageDependencies m_deps;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_content = nullptr;
    QPointer<GroupsListView> m_view;
};

} // namespace korvane
