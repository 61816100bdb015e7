#pragma once

#include "features/files/application/files_browser_state.h"
#include "features/files/presentation/item_collaboration_tabs.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QStackedWidget;
class QTabBar;

namespace korvane {

class FilesBrowserBloc;
class ThumbnailLoader;

// What the details panel is given by its host.
struct DetailsPanelInput {
    std::optional<DriveItem> item;
    QList<DriveItem> selectedItems;
    // Raised by the host after the sharing of the item changed.
    int sharesReload = 0;
    int initialTabIndex = 0;
    // "Moi" when the item's drive is the signed-in user's own.
    std::optional<QString> ownerLabel;
    // The "Activite" tab's content for the item; without it the tab shows a notice.
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeActivityTab;
    // Builds the "Partages" tab of the item (a fresh state holder each time).
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeSharesTab;
    ItemCollaborationTabs collaborationTabs;
};

// The 320 px panel describing one item in seven tabs (Info, Partages, Versions,
// Activite, Apercu, Commentaires, Etiquettes), or summarising a multiple selection.
// It closes itself (closeRequested) when the described item leaves the open folder.
// Tabs whose data come with later features show a neutral notice.
class DetailsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    DetailsPanel(
        DetailsPanelInput input, FilesBrowserBloc* browser, ThumbnailLoader* thumbnails, QWidget* parent = nullptr);

    // A different index moves to it (clamped); the same one leaves the user's tab alone.
    void setInitialTabIndex(int index);
    // Moves to a tab (clamped) without taking it as the initial one.
    void showTab(int index);
    int currentTab() const;
    // The shares tab's identity: item id "#" visits plus the host's counter.
    QString sharesKey() const;
    // The host's counter raised: the "Partages" tab on screen loads the shares anew (a
    // tab not shown does at its next visit).
    void setSharesReload(int sharesReload);

Q_SIGNALS:
    void closeRequested();

private:
    QWidget* buildHeader();
    QWidget* buildTabs();
    QWidget* buildInfoTab();
    QWidget* buildPreviewTab();
    QWidget* buildNotice(const QString& title, const QString& message);
    QWidget* buildSharesTab();
    void reloadSharesTab();
    QWidget* buildSummary();
    QWidget* buildPlaceholder();
    void onTabChanged(int index);
    void onBrowserChanged();
    void followItem(const FilesBrowserState& state);

    DetailsPanelInput m_input;
    QPointer<FilesBrowserBloc> m_browser;
    ThumbnailLoader* m_thumbnails;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_sharesTab = nullptr;
    int m_initialTab = 0;
    int m_shareVisits = 0;
    FilesBrowserState m_lastBrowserState;
};

} // namespace korvane
