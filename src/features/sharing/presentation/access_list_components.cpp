/*
 * Builds the parts of an access list: the glyph and menu for a role, the button that opens this
 * menu, the row for one member, and the toast for a change that failed. A click on
 * ShareRoleSelector runs openMenu(), which builds a menu around the button's role and passes the
 * choice on as roleChosen. The button keeps the role it was built with, so acting on the signal is
 * up to its owner. AccessMemberTile lays out what it is given and takes over the trailing
 * controls. ShareMutationFailureListener follows the cubit's mutationFailed signal and holds the
 * last toast, to dismiss it before the next.
 */
#include "features/sharing/presentation/access_list_components.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_avatar.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_spec.h"
#include "design_system/toast/toast_view.h"
#include "features/sharing/application/item_shares_cubit.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <chrono>

namespace korvane {

namespace {

// One line, cut with an ellipsis at the width it gets, in a text label's style; the whole
// text in its tooltip.
ElidedNameLabel* accessElidedText(const QString& text, TextLevel level, TextTone tone, QWidget* parent)
{
    auto* label = new ElidedNameLabel(text, parent);
    TextStyleBinding::bind(label, [level, tone](const AppTheme& theme) { return TextLabel::style(theme, level, tone); });
    // Together with the Ignored policy, this keeps a long name from widening the row: the label
    // takes the width the layout leaves and cuts its text there.
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point at a preset added
// later and left out here; a value outside the cases gives None.
AppIconGlyph shareRoleGlyph(SharePreset preset)
{
    switch (preset) {
    case SharePreset::viewer:
        return AppIconGlyph::Visibility;
    case SharePreset::commenter:
        return AppIconGlyph::Inbox;
    case SharePreset::editor:
        return AppIconGlyph::Text;
    case SharePreset::manager:
        return AppIconGlyph::Shield;
    }
    return AppIconGlyph::None;
}

// An empty `current` equals no preset, so no entry gets the check mark. The caller still has to
// open the menu.
QMenu* buildShareRoleMenu(QWidget* parent, std::optional<SharePreset> current, std::function<void(SharePreset)> chosen)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("shareRoleMenu"));
    // The menu deletes itself on closing; otherwise each opening would leave one more under
    // `parent`.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // 32 px of content plus 8 px of padding above and below make the 48 px entry.
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 32px; padding: 8px 24px 8px 12px; }"));
    const ColorScheme colors = AppTheme::of(parent).colors();
    for (SharePreset preset : kAllSharePresets) {
        // The text after a tab stands at the end of the entry: the current role's check mark.
        const QString label = SharePresetMapping::label(preset) + (current == preset ? QStringLiteral("\t✓") : QString());
        QAction* action = menu->addAction(AppIcon::icon(shareRoleGlyph(preset), 16, colors.onSurfaceVariant), label);
        action->setProperty("sharePreset", int(preset));
        // Each connection holds its own copy of the callback and of its preset, and ends with the
        // menu.
        QObject::connect(action, &QAction::triggered, menu, [chosen, preset] { chosen(preset); });
    }
    return menu;
}

ShareRoleSelector::ShareRoleSelector(SharePreset preset, QWidget* parent)
    : QPushButton(parent)
    , m_preset(preset)
{
    setObjectName(QStringLiteral("shareRoleSelector"));
    setToolTip(QStringLiteral("Modifier le rôle"));
    setAccessibleName(SharePresetMapping::label(preset));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    connect(this, &QPushButton::clicked, this, &ShareRoleSelector::openMenu);
}

void ShareRoleSelector::openMenu()
{
    if (!isEnabled())
        return;
    // The callback lives in the menu, so it holds the button weakly: a choice that comes once the
    // button is gone is dropped.
    QPointer<ShareRoleSelector> self(this);
    QMenu* menu = buildShareRoleMenu(this, m_preset, [self](SharePreset chosen) {
        if (self)
            Q_EMIT self->roleChosen(chosen);
    });
    // The menu's top left corner goes to the button's bottom left one, in screen coordinates.
    // popup() does not wait for a choice.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

// The width is the label's in the Medium weight that paintEvent() uses, plus 32: 8 on the left, 22
// for the arrow and 2 to spare. A label 60 px wide asks for 92. Change weight or margins in both
// methods together, or the text may no longer fit.
QSize ShareRoleSelector::sizeHint() const
{
    QFont font = this->font();
    font.setWeight(QFont::Medium);
    return { QFontMetrics(font).horizontalAdvance(SharePresetMapping::label(m_preset)) + 32, 32 };
}

void ShareRoleSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = AppTheme::of(this).colors();
    const QColor text = isEnabled() ? colors.onSurface : colors.onSurfaceVariant;
    if (underMouse() && isEnabled()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, withAlpha(colors.onSurface, 0.06));
    }
    QFont font = this->font();
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(text);
    const QRect label = rect().adjusted(8, 0, -22, 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, SharePresetMapping::label(m_preset));
    // The arrow's 18 px box starts 22 px from the right edge, so 4 px stay free beside it; at a
    // height of 32 it starts at y = 7.
    AppIcon::paint(painter, AppIconGlyph::ArrowDropDown, QRectF(width() - 22, (height() - 18) / 2.0, 18, 18), text);
}

AccessMemberTile::AccessMemberTile(const QString& name, const std::optional<QString>& subtitle,
    const QList<QWidget*>& trailing, bool collective, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accessMemberTile"));
    setAccessibleName(displayName(name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    if (collective) {
        const ColorScheme colors = AppTheme::of(this).colors();
        auto* disc = new QLabel(this);
        disc->setFixedSize(40, 40);
        const qreal ratio = devicePixelRatioF();
        // The pixmap has the screen's real pixels but is painted in logical units: at a ratio of 2
        // it is 80 by 80 pixels, and the 40 by 40 disc still fills it.
        QPixmap pixmap(QSize(40, 40) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.secondaryContainer);
        painter.drawEllipse(QRectF(0, 0, 40, 40));
        AppIcon::paint(painter, AppIconGlyph::Group, QRectF(10, 10, 20, 20), colors.onSecondaryContainer);
        // Painting has to end before the pixmap is handed to the label, as the painter is still
        // active on it until then.
        painter.end();
        disc->setPixmap(pixmap);
        row->addWidget(disc);
    } else {
        row->addWidget(new AppAvatar(displayName(name), AppAvatarSize::Md, this));
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = accessElidedText(name, TextLevel::bodyMedium, TextTone::standard, this);
    title->setObjectName(QStringLiteral("accessName"));
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    texts->addWidget(title);
    // A missing subtitle and an empty one are treated alike: no second line, so the name stands
    // alone.
    if (subtitle && !subtitle->isEmpty()) {
        auto* sub = accessElidedText(*subtitle, TextLevel::bodySmall, TextTone::muted, this);
        sub->setObjectName(QStringLiteral("accessSubtitle"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    // The controls become children of the tile, which then deletes them; they stand in the order
    // of the list, after the stretching texts.
    for (QWidget* control : trailing) {
        control->setParent(this);
        row->addWidget(control);
    }
}

ShareMutationFailureListener::ShareMutationFailureListener(ItemSharesCubit& shares, QWidget* view)
    : QObject(view)
    , m_view(view)
{
    connect(&shares, &ItemSharesCubit::mutationFailed, this, &ShareMutationFailureListener::show);
}

// Title and detail go on two lines; without a detail, or with an empty one, the title stands alone
// with no trailing line break.
QString ShareMutationFailureListener::textOf(const Failure& failure, QWidget* context)
{
    const ErrorPresentation presentation = FailurePresenter(AppL10n::of(context)).present(failure);
    if (presentation.detail && !presentation.detail->isEmpty())
        return presentation.title + QLatin1Char('\n') + *presentation.detail;
    return presentation.title;
}

void ShareMutationFailureListener::show(const Failure& failure)
{
    if (!m_view)
        return;
    // m_current turns null by itself once its toast is deleted, so only a toast that still exists
    // is dismissed.
    if (m_current)
        KorvaToast::of(m_view)->dismiss(m_current);
    m_current = KorvaToast::show(
        m_view, ToastSpec { textOf(failure, m_view), ToastSeverity::Error, std::chrono::milliseconds(4000) });
}

} // namespace korvane

#include "moc_access_list_components.cpp"
