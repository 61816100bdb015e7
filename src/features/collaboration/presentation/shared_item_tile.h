#pragma once

#include "design_system/support/app_icon.h"
#include "features/collaboration/domain/shared_item.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;

namespace korvane {

struct ColorScheme;

// The colour a share chip takes from the theme.
enum class ShareChipRole { primary, secondary, tertiary, outline };

struct PermissionChipLook {
    QString label;
    ShareChipRole role = ShareChipRole::outline;
    bool operator==(const PermissionChipLook&) const = default;
};

// The role given, by its upper-cased service text; an unknown role shows as it came.
PermissionChipLook permissionChipLook(const QString& permission);
// "1 destinataire", "3 destinataires".
QString recipientCountText(int count);
QColor shareChipColor(ShareChipRole role, const ColorScheme& scheme);

// A small label in one colour on a faint background of it, with an optional glyph.
class ShareChip : public QWidget {
    Q_OBJECT
public:
    ShareChip(const QString& text, ShareChipRole role, AppIconGlyph glyph = AppIconGlyph::None,
        QWidget* parent = nullptr);
    QString text() const { return m_text; }
    ShareChipRole role() const { return m_role; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont chipFont() const;

    QString m_text;
    ShareChipRole m_role;
    AppIconGlyph m_glyph;
};

// The permission chip, the "Public" chip when the item has a public link and, for the
// user's own shares, the recipients' count.
void addShareChips(QHBoxLayout* row, const SharedItem& shared, bool byMe, QWidget* parent);

// One shared item: its icon, name, size or "Dossier" and share date, its chips, and on
// the user's own shares a button that manages the share.
class SharedItemTile : public QWidget {
    Q_OBJECT
public:
    SharedItemTile(const SharedItem& shared, bool byMe, QWidget* parent = nullptr);
    void setShared(const SharedItem& shared);
    const SharedItem& shared() const { return m_shared; }

Q_SIGNALS:
    void activated(const korvane::SharedItem& shared);
    void manageRequested(const korvane::SharedItem& shared);
    // A secondary click at a global position.
    void menuRequested(const korvane::SharedItem& shared, QPoint globalPosition);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SharedItem m_shared;
    bool m_byMe;
    bool m_hovered = false;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_detail = nullptr;
    QHBoxLayout* m_chips = nullptr;
};

} // namespace korvane
