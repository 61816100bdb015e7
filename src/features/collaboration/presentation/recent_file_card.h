#pragma once

#include "shared_models/drive_item.h"

#include <QList>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

namespace korvane {

class Clock;
class ThumbnailImages;
class ThumbnailLoader;
class ThumbnailRequest;

// The card grid's columns for the width given to the content: 3 from 560 px, 2 from
// 360 px, else 1.
int recentColumnCount(int width);

// The 16:9 picture of a card: the item's thumbnail at the medium preview size, square
// corners, no extension label; folders in the primary colour.
class RecentCardThumbnail : public QWidget {
    Q_OBJECT
public:
    RecentCardThumbnail(const DriveItem& item, ThumbnailLoader* loader, QWidget* parent = nullptr);
    ~RecentCardThumbnail() override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DriveItem m_item;
    ThumbnailLoader* m_loader;
    ThumbnailImages* m_images;
    std::unique_ptr<ThumbnailRequest> m_request;
};

// One recent item as a card: its thumbnail, name and "Modifié …" phrase, and a
// "Plus d'actions" button that opens its menu below the button.
class RecentFileCard : public QWidget {
    Q_OBJECT
public:
    // onOpenFolder: run when a folder card is opened; without it a folder card does
    // nothing on click and its menu has no "Ouvrir".
    RecentFileCard(const DriveItem& item, std::function<void()> onOpenFolder, ThumbnailLoader* thumbnails,
        const Clock* clock, QWidget* parent = nullptr);

    const DriveItem& item() const { return m_item; }
    bool opensFolder() const { return bool(m_onOpenFolder); }
    // A file opens through openRequested; a folder runs onOpenFolder.
    void open();

Q_SIGNALS:
    void openRequested(const korvane::DriveItem& item);
    void menuRequested(const korvane::DriveItem& item, QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    DriveItem m_item;
    std::function<void()> m_onOpenFolder;
    bool m_hovered = false;
};

// Cards in rows of exactly the column count, each an equal share of the width, 12 px
// apart; a short last row keeps its cards at the same width. At most `maxRows` rows
// are shown.
class RecentCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 12;

    explicit RecentCardGrid(int maxRows, QWidget* parent = nullptr);

    // The cards, made by the caller as children of the grid, in order.
    void setCards(const QList<RecentFileCard*>& cards);
    int columns() const { return recentColumnCount(width()); }
    int shownCount() const;

    // Outside a scrolled view: the grid asks for its height without insisting on it, so
    // that it never holds up its window's height (the cards are cut at the bottom when
    // the window is that short).
    void setShrinkable(bool shrinkable);

    bool hasHeightForWidth() const override { return !m_shrinkable; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int cardHeight(int cardWidth) const;

    int m_maxRows;
    int m_placedColumns = 0;
    int m_placedWidth = 0;
    bool m_shrinkable = false;
    QList<RecentFileCard*> m_cards;
};

} // namespace korvane
