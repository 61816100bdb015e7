#pragma once

#include "features/collaboration/presentation/quick_access_actions.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QStackedLayout;

namespace korvane {

class AppErrorStateView;
class RecentCardGrid;
class RecentFileCard;
class RecentFilesCubit;
class RowListHost;

// The item menu of the recent lists: "Ouvrir" for a file (or a folder card that opens
// folders), the details, the share dialog, "Ajouter aux favoris".
void showRecentItemMenu(QWidget* context, QPoint globalPosition, const DriveItem& item,
    const QuickAccessActions& actions, std::function<void()> openFolder = {});
// The cards of the items, made as children of the grid; clicks and menus wired to the
// actions. openFolder: what a folder card does, none for nothing.
QList<RecentFileCard*> makeRecentCards(RecentCardGrid* grid, const QList<DriveItem>& items,
    const QuickAccessActions& actions, std::function<void(const DriveItem&)> openFolder);
// Asks the loader for the preview statuses of the files among the items in one batch.
void preloadRecentThumbnails(const QuickAccessActions& actions, const QList<DriveItem>& items);

// "Fichiers récents": the first recent items as cards (at most two rows), every loaded
// item in a table, and "Charger plus" while further pages may exist. F5 loads again.
// The page owns its holder and closes it when it goes.
class RecentFilesPage : public QWidget {
    Q_OBJECT
public:
    RecentFilesPage(std::unique_ptr<RecentFilesCubit> cubit, QuickAccessActions actions,
        std::function<void()> onBack = {}, QWidget* parent = nullptr);
    ~RecentFilesPage() override;

    RecentFilesCubit& cubit() const { return *m_cubit; }

private:
    void render();
    void renderContent(const QList<DriveItem>& items, bool hasMore);
    void load();
    void loadMore();

    std::unique_ptr<RecentFilesCubit> m_cubit;
    QuickAccessActions m_actions;
    QList<DriveItem> m_shownItems;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    AppErrorStateView* m_error = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_content = nullptr;
    RecentCardGrid* m_cards = nullptr;
    RowListHost* m_rows = nullptr;
    QWidget* m_more = nullptr;
};

} // namespace korvane
