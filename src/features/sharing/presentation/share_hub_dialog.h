#pragma once

#include "features/sharing/domain/public_link_url.h"
#include "features/sharing/presentation/share_overlay.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace korvane {

class Clock;
class ItemPublicLinkCubit;
class ItemSharesCubit;
class PermissionCacheService;
class PublicLinkRemoteDatasource;
class RecipientSearchCubit;
class SearchDebounceTimer;
class ShareHubController;
class ShareHubPanel;
class ShareRemoteDatasource;

// Where the share dialog opens.
enum class ShareHubFocus { recipients, link, linkPassword, linkExpiry };

// What the share dialog works with; the locator's services.
struct ShareHubServices {
    ShareRemoteDatasource& shares;
    PermissionCacheService& permissions;
    const Clock& clock;
    // The search's debounce; Qt's timer when absent.
    std::function<std::unique_ptr<SearchDebounceTimer>()> makeDebounce;
    // The public link's service and the address it is given out with; without them the
    // dialog offers no link settings.
    PublicLinkRemoteDatasource* links = nullptr;
    std::optional<PublicLinkUrl> linkUrls;
    // The system clipboard when absent.
    std::function<void(const QString& text)> setClipboard;
};

// "Partager": who has access to one item and how, adding people, groups and external
// addresses, changing, removing and blocking accesses. It owns the item's holders and
// closes them when it goes; each opening loads anew. Its answer tells whether any change
// was started while it was open, whatever its outcome.
class ShareHubDialog : public ShareOverlay {
    Q_OBJECT
public:
    ShareHubDialog(ShareHubServices services, QString driveId, QString itemId, QString itemName, ShareHubFocus focus,
        QWidget* context);
    ~ShareHubDialog() override;

    static QCoro::Task<bool> show(QWidget* context, ShareHubServices services, QString driveId, QString itemId,
        QString itemName, ShareHubFocus focus = ShareHubFocus::recipients);

    bool changed() const { return m_changed; }
    // The size limits of the dialog in a window of this size.
    static QSize limitsFor(const QSize& window);

protected:
    QSize cardSize(const QSize& window) const override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader(const QString& itemName);
    QWidget* buildFooter();
    void scrollToGeneralAccess();

    std::unique_ptr<ItemSharesCubit> m_shares;
    std::unique_ptr<ItemPublicLinkCubit> m_link;
    std::unique_ptr<RecipientSearchCubit> m_search;
    std::unique_ptr<ShareHubController> m_controller;
    ShareHubPanel* m_panel = nullptr;
    QScrollArea* m_scroll = nullptr;
    ShareHubFocus m_focus;
    bool m_changed = false;
    bool m_scrolled = false;
    bool m_linkShown = false;
};

} // namespace korvane
