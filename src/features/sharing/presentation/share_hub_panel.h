#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sharing/domain/share.h"
#include "features/sharing/domain/share_permission.h"
#include "features/sharing/presentation/link_access_section.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace korvane {

class AppButton;
class AppTextField;
class Clock;
class ExternalSecurityCallout;
class ItemSharesCubit;
class RecipientSearchCubit;
class RecipientSuggestionsList;
class ShareHubController;
class StagedRecipientsBar;
class ToastView;

// The scrolling body of the share dialog: find and stage people, groups and external
// addresses, share with them, and the list of who has access with its role, settings,
// removal and block. The general-access block stands at its end.
class ShareHubPanel : public QWidget {
    Q_OBJECT
public:
    ShareHubPanel(ShareHubController& controller, RecipientSearchCubit& search, const Clock& clock,
        std::optional<LinkAutoFocus> linkFocus = std::nullopt, QWidget* parent = nullptr);

    // The block the dialog scrolls to when it opens on the link.
    QWidget* generalAccessBlock() const { return m_generalAccess; }

private:
    QWidget* buildAddRow();
    QWidget* buildStagedBlock();
    QWidget* buildGeneralAccess(std::optional<LinkAutoFocus> linkFocus);
    void refreshSuggestions();
    void refreshStaged();
    void refreshAccess();
    void onSearchTextChanged(const QString& text);
    void stageTypedEmail();
    void resetSearch();
    void setDefaultRole(SharePreset preset);
    QWidget* buildAccessRow(const Share& share, bool busy);
    QCoro::Task<> shareStaged();
    QCoro::Task<> inviteExternal();
    QCoro::Task<> editShare(Share share);
    QCoro::Task<> confirmRemoval(Share share);
    QCoro::Task<> confirmBlock(Share share);
    void showMoreActions(const Share& share, QWidget* anchor);

    ShareHubController& m_controller;
    ItemSharesCubit& m_shares;
    RecipientSearchCubit& m_search;
    const Clock& m_clock;
    SharePreset m_defaultRole = SharePreset::viewer;
    bool m_chipsShown = false;

    AppTextField* m_searchField = nullptr;
    QPushButton* m_rolePill = nullptr;
    QWidget* m_suggestions = nullptr;
    QVBoxLayout* m_suggestionsLayout = nullptr;
    QWidget* m_staged = nullptr;
    StagedRecipientsBar* m_stagedBar = nullptr;
    QWidget* m_chips = nullptr;
    ExternalSecurityCallout* m_callout = nullptr;
    QCheckBox* m_downloadBan = nullptr;
    AppTextField* m_message = nullptr;
    QLabel* m_notice = nullptr;
    AppButton* m_shareButton = nullptr;
    QWidget* m_access = nullptr;
    QVBoxLayout* m_accessLayout = nullptr;
    QWidget* m_generalAccess = nullptr;
    QPointer<ToastView> m_partialFailure;
    LifetimeGuard m_guard;
};

} // namespace korvane
