/*
 * Builds a centred placeholder column once, in the constructor, and afterwards changes only its
 * look. The texts and the optional action are fixed at construction, while everything that depends
 * on the theme sits in restyle(). That method runs at the end of construction and again from
 * changeEvent() when the style or palette changes.
 */
#include "design_system/feedback/empty_state.h"

#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {
constexpr int kEmptyIconSize = 64;
constexpr int kTextWidth = 420;
} // namespace

EmptyState::EmptyState(
    AppIconGlyph icon, const QString& title, const QString& subtitle, QWidget* action, QWidget* parent)
    : QWidget(parent)
    , m_glyph(icon)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_action(action)
{
    // A column of readable width, centred in the area; wrapped texts need the column to
    // have a definite width, so it is centred by stretches rather than alignment.
    auto* area = new QVBoxLayout(this);
    area->setContentsMargins(32, 32, 32, 32);
    area->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* columnWidget = new QWidget(this);
    columnWidget->setMaximumWidth(kTextWidth);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The weight of 100 against 1 and 1 gives the column nearly all the width until it reaches its
    // maximum. In an area 800 wide, 736 remain inside the margins, the column stops at 420 and the
    // stretches share the other 316.
    row->addWidget(columnWidget, 100);
    row->addStretch(1);
    area->addLayout(row);
    area->addStretch(1);
    auto* outer = new QVBoxLayout(columnWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_icon->setObjectName(QStringLiteral("emptyIcon"));
    m_icon->setFixedSize(kEmptyIconSize, kEmptyIconSize);
    outer->addWidget(m_icon, 0, Qt::AlignHCenter);
    outer->addSpacing(16);

    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_title->setText(title);
    outer->addWidget(m_title);

    // Without a subtitle no label is created and no gap is added; m_subtitle stays null, which
    // restyle() has to check.
    if (!subtitle.isEmpty()) {
        m_subtitle = new QLabel(this);
        m_subtitle->setObjectName(QStringLiteral("emptySubtitle"));
        m_subtitle->setTextFormat(Qt::PlainText);
        m_subtitle->setAlignment(Qt::AlignHCenter);
        m_subtitle->setWordWrap(true);
        m_subtitle->setText(subtitle);
        outer->addSpacing(8);
        outer->addWidget(m_subtitle);
    }
    if (action) {
        // The column becomes the action's Qt parent, so the action is destroyed along with this
        // widget.
        action->setParent(columnWidget);
        outer->addSpacing(24);
        // An action that holds wrapped text takes the column's width, which its height is
        // reckoned for; a button keeps its own width, centred.
        const bool fillsColumn = action->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        outer->addWidget(action, 0, fillsColumn ? Qt::Alignment() : Qt::AlignHCenter);
    }
    // Comes last because it styles the subtitle label, which exists only from here on.
    restyle();
}

void EmptyState::restyle()
{
    const AppTheme theme = AppTheme::of(this);
    // The pixmap has the theme's colour baked in, so a new theme needs a new pixmap.
    m_icon->setPixmap(AppIcon::pixmap(m_glyph, kEmptyIconSize, theme.colors().outline, devicePixelRatioF()));
    DriveTypography::emptyTitle(theme).applyTo(m_title);
    if (m_subtitle)
        DriveTypography::emptySubtitle(theme).applyTo(m_subtitle);
}

void EmptyState::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

} // namespace korvane

#include "moc_empty_state.cpp"
