#pragma once

#include "shared_models/drive_item.h"

#include <QList>
#include <QPoint>
#include <QWidget>

class QListView;

namespace korvane {

class Clock;
class FileListTile;
class FilesListModel;

// Hits drawn as the file browser's table rows, with the owner and size columns and
// without selection or dragging. As tall as its rows: the page scrolls, not the list.
// A click or Enter opens a hit; a right click, a long press, a row's "Plus d'actions",
// the menu key or Maj+F10 asks for its menu.
class SearchHitList : public QWidget {
    Q_OBJECT
public:
    SearchHitList(const QList<DriveItem>& hits, const Clock& clock, QWidget* parent = nullptr);

    QListView* rows() const { return m_rows; }

Q_SIGNALS:
    void openRequested(const korvane::DriveItem& item);
    void menuRequested(const korvane::DriveItem& item, const QPoint& globalPosition);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView* m_rows;
    FilesListModel* m_model;
    FileListTile* m_tile;
};

} // namespace korvane
