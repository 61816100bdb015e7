#include "features/collaboration/presentation/shared_item_tile.h"

#include "core/utils/format_bytes.h"
#include "core/utils/french_short_date.h"
#include "design_system/color/color_scheme.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kShareChipPaddingH = 8;
constexpr int kShareChipHeight = 22;
constexpr int kShareChipGlyph = 12;

} // namespace

PermissionChipLook permissionChipLook(const QString& permission)
{
    const QString upper = permission.toUpper();
    if (upper == QLatin1String("READ") || upper == QLatin1String("VIEW"))
        return { QStringLiteral("Lecture"), ShareChipRole::secondary };
    if (upper == QLatin1String("COMMENT"))
        return { QStringLiteral("Commentaire"), ShareChipRole::secondary };
    if (upper == QLatin1String("WRITE") || upper == QLatin1String("EDIT"))
        return { QStringLiteral("Edition"), ShareChipRole::tertiary };
    if (upper == QLatin1String("ADMIN") || upper == QLatin1String("MANAGE") || upper == QLatin1String("OWNER"))
        return { QStringLiteral("Gestion"), ShareChipRole::primary };
    return { permission, ShareChipRole::outline };
}

QString recipientCountText(int count)
{
    return QString::number(count) + (count >= 2 ? QStringLiteral(" destinataires") : QStringLiteral(" destinataire"));
}

QColor shareChipColor(ShareChipRole role, const ColorScheme& scheme)
{
    switch (role) {
    case ShareChipRole::primary:
        return scheme.primary;
    case ShareChipRole::secondary:
        return scheme.secondary;
    case ShareChipRole::tertiary:
        return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    case ShareChipRole::outline:
        break;
    }
    return scheme.outline;
}

ShareChip::ShareChip(const QString& text, ShareChipRole role, AppIconGlyph glyph, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_role(role)
    , m_glyph(glyph)
{
    setObjectName(QStringLiteral("shareChip"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ShareChip::chipFont() const
{
    QFont chip = font();
    chip.setPixelSize(11);
    chip.setWeight(QFont::DemiBold);
    return chip;
}

QSize ShareChip::sizeHint() const
{
    const int glyph = m_glyph == AppIconGlyph::None ? 0 : kShareChipGlyph + 4;
    return QSize(QFontMetrics(chipFont()).horizontalAdvance(m_text) + glyph + 2 * kShareChipPaddingH, kShareChipHeight);
}

void ShareChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = shareChipColor(m_role, AppTheme::of(this).colors());
    QColor fill = color;
    fill.setAlpha(30);
    QColor border = color;
    border.setAlpha(80);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 6, 6);
    int x = kShareChipPaddingH;
    if (m_glyph != AppIconGlyph::None) {
        AppIcon::paint(painter, m_glyph,
            QRectF(x, (height() - kShareChipGlyph) / 2.0, kShareChipGlyph, kShareChipGlyph), color);
        x += kShareChipGlyph + 4;
    }
    painter.setFont(chipFont());
    painter.setPen(color);
    painter.drawText(QRect(x, 0, width() - x - kShareChipPaddingH + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
        m_text);
}

void addShareChips(QHBoxLayout* row, const SharedItem& shared, bool byMe, QWidget* parent)
{
    const PermissionChipLook permission = permissionChipLook(shared.permission);
    auto* chip = new ShareChip(permission.label, permission.role, AppIconGlyph::None, parent);
    chip->setObjectName(QStringLiteral("permissionChip"));
    row->addWidget(chip);
    if (shared.publicLink) {
        auto* open = new ShareChip(QStringLiteral("Public"), ShareChipRole::tertiary, AppIconGlyph::Globe, parent);
        open->setObjectName(QStringLiteral("publicChip"));
        row->addWidget(open);
    }
    if (byMe && shared.recipientCount > 0) {
        auto* people = new ShareChip(
            recipientCountText(shared.recipientCount), ShareChipRole::outline, AppIconGlyph::Group, parent);
        people->setObjectName(QStringLiteral("recipientsChip"));
        row->addWidget(people);
    }
    row->addStretch(1);
}

SharedItemTile::SharedItemTile(const SharedItem& shared, bool byMe, QWidget* parent)
    : QWidget(parent)
    , m_byMe(byMe)
{
    setObjectName(QStringLiteral("sharedItemTile"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(14);
    m_icon = new QLabel(this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("sharedName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(40);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextStyleBinding::bind(m_name, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("sharedDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextStyleBinding::bind(m_detail, [](const AppTheme& theme) {
        return theme.text().bodySmall.withPixelSize(12).withColor(theme.colors().onSurfaceVariant);
    });
    m_chips = new QHBoxLayout;
    m_chips->setSpacing(6);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    texts->addLayout(m_chips);
    row->addLayout(texts, 1);
    if (m_byMe) {
        auto* manage = new QToolButton(this);
        manage->setObjectName(QStringLiteral("sharedManage"));
        manage->setAutoRaise(true);
        manage->setToolTip(QStringLiteral("Gérer le partage"));
        manage->setAccessibleName(QStringLiteral("Gérer le partage"));
        manage->setIcon(AppIcon::icon(AppIconGlyph::Group, 22, AppTheme::of(this).colors().onSurfaceVariant));
        manage->setIconSize(QSize(22, 22));
        connect(manage, &QToolButton::clicked, this, [this] { Q_EMIT manageRequested(m_shared); });
        row->addWidget(manage);
    } else {
        auto* chevron = new QLabel(this);
        chevron->setPixmap(AppIcon::pixmap(
            AppIconGlyph::ChevronRight, 20, AppTheme::of(this).colors().onSurfaceVariant, devicePixelRatioF()));
        row->addWidget(chevron);
    }
    setShared(shared);
}

void SharedItemTile::setShared(const SharedItem& shared)
{
    m_shared = shared;
    const DriveItem& item = shared.item;
    m_icon->setPixmap(AppIcon::pixmap(item.isFolder() ? AppIconGlyph::Share : AppIconGlyph::Document, 24,
        AppTheme::of(this).colors().onSurfaceVariant, devicePixelRatioF()));
    setElidedText(m_name, item.name);
    m_detail->setText((item.isFolder() ? QStringLiteral("Dossier") : formatBytes(item.size))
        + QStringLiteral(" • Partagé le ") + formatShortDateFr(shared.sharedAt));
    clearCollaborationLayout(m_chips);
    addShareChips(m_chips, shared, m_byMe, this);
}

void SharedItemTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated(m_shared);
    QWidget::mouseReleaseEvent(event);
}

void SharedItemTile::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT menuRequested(m_shared, event->globalPos());
}

void SharedItemTile::paintEvent(QPaintEvent*)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    QColor tint = AppTheme::of(this).colors().onSurface;
    tint.setAlpha(14);
    painter.fillRect(rect(), tint);
}

void SharedItemTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SharedItemTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace korvane

#include "moc_shared_item_tile.cpp"
