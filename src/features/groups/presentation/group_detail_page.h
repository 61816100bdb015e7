#pragma once

#include "features/groups/domain/group_member.h"
#include "features/groups/domain/org_group.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace korvane {

class AppIconButton;
class AppTextField;
class GroupDetailCubit;
class GroupMembersCubit;
class GroupRepository;
class ProgressRing;
class RecipientSearchCubit;
struct Recipient;

struct GroupDetailPageInputs {
    GroupRepository& repository;
    QString organizationId;
    OrgGroup group; // as the list knows it
    bool canManage = false;
    // The add-member search; without it, managers get no search field.
    std::function<std::unique_ptr<RecipientSearchCubit>()> makeRecipientSearch;
    std::function<void()> onBack;
    std::function<void(const OrgGroup&)> onUpdated;
    std::function<void()> onDeleted;
};

// One group: its header and its members; managers also rename, describe and delete it
// and add or remove members.
class GroupDetailPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 600;
    static constexpr int kResultsMaxHeight = 220;

    explicit GroupDetailPage(GroupDetailPageInputs inputs, QWidget* parent = nullptr);
    ~GroupDetailPage() override;

    const QString& groupId() const { return m_groupId; }
    // Where the focus goes once the page is on screen: its back button, ringed, when the
    // keyboard opened it; else the page, whose content scrolls by the keys, and which
    // shows no ring a mouse user did not ask for.
    void takeFocus(bool byKeyboard);
    GroupDetailCubit& detail() const { return *m_detail; }
    GroupMembersCubit& members() const { return *m_members; }
    RecipientSearchCubit* search() const { return m_search.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void renderDetail();
    void renderHeader();
    void renderMembers();
    void renderResults();
    QWidget* memberRow(const GroupMember& member, QWidget* parent);
    void showMemberMenu(const GroupMember& member, const QPoint& globalPosition);
    void focusAddMember();
    void reportUpdated();
    QCoro::Task<> add(Recipient candidate);
    QCoro::Task<> removeMember(GroupMember member);
    QCoro::Task<> syncAfterMutation();
    QCoro::Task<> edit();
    QCoro::Task<> remove();
    QCoro::Task<> refreshAll();

    GroupDetailPageInputs m_inputs;
    QString m_groupId;
    std::unique_ptr<GroupDetailCubit> m_detail;
    std::unique_ptr<GroupMembersCubit> m_members;
    std::unique_ptr<RecipientSearchCubit> m_search;
    bool m_compact = false;
    QLabel* m_title = nullptr;
    AppIconButton* m_refresh = nullptr;
    ProgressRing* m_refreshBusy = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_headerHost = nullptr;
    AppTextField* m_addField = nullptr;
    QVBoxLayout* m_resultsHost = nullptr;
    QVBoxLayout* m_membersHost = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_veil = nullptr;
};

} // namespace korvane
