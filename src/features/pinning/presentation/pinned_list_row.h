#pragma once

#include "data_engine/pinned_item_detail.h"

#include <QPoint>
#include <QWidget>

class QHBoxLayout;

namespace korvane {

class AppButton;

// One pinned item: its kind's outline icon, its name on one line (cut with an
// ellipsis), "Dossier — gardé sur cet appareil" or "Fichier — gardé sur cet appareil",
// the kept-on-device badge and a "Retirer" button. A file's row opens on a press;
// a folder's does not react. A right click or the menu key asks for the row's menu.
class PinnedListRow : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFolderSubtitle = QStringLiteral("Dossier — gardé sur cet appareil");
    static inline const QString kFileSubtitle = QStringLiteral("Fichier — gardé sur cet appareil");
    static inline const QString kRemoveLabel = QStringLiteral("Retirer");
    static constexpr int kHeight = 64;

    explicit PinnedListRow(const PinnedItemDetail& item, QWidget* parent = nullptr);

    const PinnedItemDetail& item() const { return m_item; }
    void setItem(const PinnedItemDetail& item);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Ringed only when the keys brought the focus here.
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

Q_SIGNALS:
    void openRequested();
    void removeRequested();
    void menuRequested(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRect textArea() const;

    PinnedItemDetail m_item;
    QWidget* m_trailing;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    bool m_secondClick = false;
};

} // namespace korvane
