#pragma once

#include "features/files/presentation/item_collaboration_tabs.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvane {

class DetailsPanel;
class FilesBrowserBloc;
class SelectionCubit;
class ThumbnailLoader;

// The details panel docked at the right of a wide browser page, on the panel frame.
// It describes the selection: the one selected item, or a summary of several. The page
// decides whether there is room; the user opens and closes it.
class FilesDetailsDock : public QWidget {
    Q_OBJECT
public:
    // The body width from which the docked panel fits beside the listing.
    static constexpr int kMinBodyWidth = 1200;

    struct Sources {
        SelectionCubit& selection;
        FilesBrowserBloc& browser;
        ThumbnailLoader* thumbnails = nullptr;
        std::function<std::optional<QString>()> ownerLabel;
        std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeActivityTab;
        std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeSharesTab;
        ItemCollaborationTabs collaborationTabs;
    };

    explicit FilesDetailsDock(Sources sources, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // Opens with the panel moved to this tab; the same tab as last time leaves the
    // user's own choice alone.
    void openAt(int tabIndex);
    // Whether the page's body leaves room for the panel (a loaded folder, wide enough).
    void setRoom(bool room);
    // The page's count of sharing changes; a new one reloads the panel's "Partages".
    void setSharesReload(int sharesReload);

    // The panel on screen, if any.
    DetailsPanel* panel() const;

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showOnBackdrop(QWidget* panel);
    void render();
    void updateVisibility();

    Sources m_sources;
    bool m_open = false;
    bool m_room = false;
    int m_tab = 0;
    int m_sharesReload = 0;
    // The tab the user was on in the last panel with tabs; -1 for the opening tab.
    int m_userTab = -1;
    QPointer<DetailsPanel> m_panel;
    std::optional<DriveItem> m_shownItem;
    QList<DriveItem> m_shownSelection;
};

} // namespace korvane
