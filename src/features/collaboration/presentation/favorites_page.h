#pragma once

#include "features/collaboration/presentation/quick_access_actions.h"
#include "shared_models/drive_item.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedLayout;
class QLabel;
class QScrollArea;

namespace korvane {

class FavoritesCubit;
class RowListHost;

// One starred item: its icon, name and size, and a filled star that unstars it.
class FavoriteItemTile : public QWidget {
    Q_OBJECT
public:
    explicit FavoriteItemTile(const DriveItem& item, QWidget* parent = nullptr);
    void setItem(const DriveItem& item);
    const DriveItem& item() const { return m_item; }

Q_SIGNALS:
    void unstarRequested(const korvane::DriveItem& item);
    // A secondary click at a global position.
    void menuRequested(const korvane::DriveItem& item, QPoint globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DriveItem m_item;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_detail = nullptr;
};

// "Favoris": the user's starred items. An unstar removes the tile at once and blocks
// the list until the service answered. F5 loads the list again. The page owns its
// state holder and closes it when it goes.
class FavoritesPage : public QWidget {
    Q_OBJECT
public:
    explicit FavoritesPage(
        std::unique_ptr<FavoritesCubit> cubit, std::function<void()> onBack = {}, QWidget* parent = nullptr);
    ~FavoritesPage() override;

    FavoritesCubit& cubit() const { return *m_cubit; }
    // What the tile menu offers beside "Retirer des favoris": "Ouvrir" (files),
    // "Afficher les détails", "Partager…" (manage right only).
    void setActions(QuickAccessActions actions) { m_actions = std::move(actions); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void announceError();
    void render();
    void load();
    void unstar(const DriveItem& item);
    void showMenu(const DriveItem& item, QPoint globalPosition);

    std::unique_ptr<FavoritesCubit> m_cubit;
    QuickAccessActions m_actions;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_listHost = nullptr;
    QScrollArea* m_scroll = nullptr;
    RowListHost* m_rows = nullptr;
    QWidget* m_busy = nullptr;
};

} // namespace korvane
