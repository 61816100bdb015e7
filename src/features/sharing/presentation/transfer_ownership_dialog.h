#pragma once

#include "features/sharing/presentation/share_overlay.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;

namespace korvane {

class AppButton;
class AppIconButton;
class AppTextField;
class Clock;
class OwnershipTransfer;
class PermissionCacheService;
class RecipientSearchCubit;
class RecipientSuggestionsList;
class SearchDebounceTimer;
class ShareRemoteDatasource;
class TextLabel;

// What the ownership dialog works with; the locator's services.
struct TransferOwnershipServices {
    ShareRemoteDatasource& shares;
    PermissionCacheService& permissions;
    const Clock& clock;
    // The search's debounce; Qt's timer when absent.
    std::function<std::unique_ptr<SearchDebounceTimer>()> makeDebounce;
};

// "Transférer la propriété": the owner picks one user among the suggestions of its own
// search, ticks that the change is final, and sends it once. A failure is said under the
// box and keeps the person and the tick. A press outside does not close it.
class TransferOwnershipDialog : public ShareOverlay {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 420;

    TransferOwnershipDialog(TransferOwnershipServices services, QString driveId, QString itemId,
        const QString& itemName, QWidget* context);
    ~TransferOwnershipDialog() override;

    // True when the item changed owner; false when cancelled or closed otherwise.
    static QCoro::Task<bool> show(QWidget* context, TransferOwnershipServices services, QString driveId,
        QString itemId, QString itemName);

protected:
    QSize cardSize(const QSize& window) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshSuggestions();
    QCoro::Task<> submit();

    std::unique_ptr<RecipientSearchCubit> m_search;
    std::unique_ptr<OwnershipTransfer> m_transfer;
    QWidget* m_body = nullptr;
    QWidget* m_searchBlock = nullptr;
    AppTextField* m_searchField = nullptr;
    RecipientSuggestionsList* m_suggestions = nullptr;
    QWidget* m_selectedTile = nullptr;
    QWidget* m_selectedAvatarHost = nullptr;
    TextLabel* m_selectedName = nullptr;
    TextLabel* m_selectedEmail = nullptr;
    AppIconButton* m_dropSelection = nullptr;
    QCheckBox* m_acknowledge = nullptr;
    TextLabel* m_acknowledgeText = nullptr;
    TextLabel* m_error = nullptr;
    AppButton* m_cancel = nullptr;
    AppButton* m_submit = nullptr;
};

} // namespace korvane
