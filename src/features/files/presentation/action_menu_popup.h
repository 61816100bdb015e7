#pragma once

#include "features/files/presentation/permission_menu_item.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace korvane {

// A pop-up menu drawn as a card over a transparent layer covering the window; a press
// on the layer closes it. It opens in a loading form and shows its entries once the
// right of the user is known. The card stays 8 px inside the window and is never taller
// than the window less 16 px; its entries scroll when they do not fit.
class ActionMenuPopup : public QWidget {
    Q_OBJECT
public:
    // The item card shows a four-row placeholder while loading; the selection card a
    // small progress ring.
    enum class Kind { Item, Selection };

    struct CardMetrics {
        int minWidth = 0;
        int maxWidth = 0;
        int loadingHeight = 0;
        int rowHeight = 0;
    };
    static CardMetrics metricsOf(Kind kind);
    static constexpr int kEdge = 8;
    static constexpr int kOpeningMs = 200;

    // Where the card goes for a pointer position (window coordinates), for a window
    // size and a number of entries (none while loading).
    static QRect placeCard(Kind kind, QPoint pointer, QSize window, std::optional<int> entryCount);

    static ActionMenuPopup* open(QWidget* context, QPoint globalPosition, Kind kind, QList<PermissionMenuItem> entries);
    ~ActionMenuPopup() override;

    // The loading form.
    void showLoading();
    // The entries the right satisfies; after an error, only those that need none.
    void showEntries(const std::optional<SharePermission>& granted, bool failed);
    bool isLoading() const { return m_loading; }
    // Closes without running anything.
    void dismiss();

Q_SIGNALS:
    // Once, when the menu closes, or when it goes with its window without closing.
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ActionMenuPopup(QWidget* window, QPoint pointer, Kind kind, QList<PermissionMenuItem> entries);
    void place();
    void animateOpening();
    void choose(const PermissionMenuItem& entry);
    void clearCard();

    QWidget* m_window;
    QPoint m_pointer;
    Kind m_kind;
    QList<PermissionMenuItem> m_entries;
    QWidget* m_card;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_loading = true;
    int m_shownCount = 0;
    bool m_closing = false;
    // What held the focus as the menu opened: it takes it back once the menu closes.
    QPointer<QWidget> m_previousFocus;
};

} // namespace korvane
