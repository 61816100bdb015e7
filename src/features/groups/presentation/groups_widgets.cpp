/*
 * Builds small pieces for showing groups: one-line labels, an icon tile, the member count text,
 * the deletion question and a widget that asks for a menu. Text typed by users goes through
 * displayText or quotedName before it is drawn.
 */
#include "features/groups/presentation/groups_widgets.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/press_and_hold.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

#include <utility>

namespace korvane {

QLabel* groupsLabel(
    const QString& text, QWidget* parent, std::function<TextStyle(const AppTheme&)> style, const char* objectName)
{
    // Names and descriptions come from the service: no direction control of theirs
    // reorders the label, nor a control character draws as nothing. Tooltips are plain
    // text (PlainTextPolicy).
    const QString shown = displayText(text);
    auto* label = new QLabel(shown, parent);
    label->setTextFormat(Qt::PlainText);
    // With the Ignored policy the layout disregards the text's own width, so a long name is cut
    // instead of widening its row; the minimum keeps 20 pixels of it.
    label->setMinimumWidth(20);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!shown.isEmpty())
        label->setToolTip(shown);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    TextStyleBinding::bind(label, std::move(style));
    return label;
}

TextStyle groupsMutedSmall(const AppTheme& theme)
{
    return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
}

QString groupsAvatarAddress(const std::optional<QString>& url)
{
    if (!url)
        return {};
    const QUrl address(*url, QUrl::StrictMode);
    return address.isValid() && address.scheme() == u"https" && !address.host().isEmpty() ? *url : QString();
}

QWidget* groupsIconTile(QWidget* parent)
{
    const AppTheme& theme = AppTheme::of(parent);
    auto* tile = new QLabel(parent);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcon::icon(AppIconGlyph::Group, 22, theme.colors().onSecondaryContainer).pixmap(22, 22));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(theme.colors().secondaryContainer.name()));
    return tile;
}

QString groupsMemberCountText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" membre(s)");
}

QCoro::Task<bool> confirmGroupDeletion(QWidget* context, OrgGroup group)
{
    const QString message = QStringLiteral("Le groupe « ") + quotedName(group.name) + QStringLiteral(" » et ses ")
        + QString::number(group.memberCount)
        + QStringLiteral(" membre(s) seront dissociés. Cette action est irréversible.");
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(
        context, QStringLiteral("Supprimer le groupe ?"), message, QStringLiteral("Supprimer"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    // A dismissed dialog gives an empty optional, which does not equal true, so only an explicit
    // yes confirms.
    co_return confirmed == true;
}

GroupsContextArea::GroupsContextArea(std::function<void(const QPoint&)> menu, QWidget* parent)
    : QWidget(parent)
    , m_menu(std::move(menu))
{
    if (!m_menu)
        return;
    // Naming this as the receiver ends the connection with the widget, so the lambda never calls a
    // menu of a destroyed one. Without a menu no long press is watched.
    connect(
        PressAndHold::attach(this), &PressAndHold::held, this, [this] { m_menu(window()->mapToGlobal(QPoint(0, 0))); });
}

void GroupsContextArea::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_menu)
        m_menu(event->globalPos());
}

} // namespace korvane
