/*
 * Shows one key as a list tile whose icon and colour depend on whether it is revoked. A key that
 * can still be revoked gets a delete button; pressing it only emits the fingerprint, and the
 * revocation itself is left to whoever listens. The key is kept so that the colour can be chosen
 * again later.
 */
#include "features/e2ee/presentation/e2ee_key_row.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/theme/app_theme.h"
#include "features/e2ee/presentation/e2ee_key_texts.h"

#include <QEvent>

namespace korvane {

E2eeKeyRow::E2eeKeyRow(const UserPublicKey& key, QWidget* parent)
    : AppListTile(e2ee_text::keyTitle(key), AppListTileVariant::WithSubtitle, parent)
    , m_key(key)
{
    setObjectName(QStringLiteral("keyRow"));
    setSubtitle(e2ee_text::keySubtitle(key));
    setLeadingIcon(key.isRevoked() ? AppIconGlyph::KeyOff : AppIconGlyph::Key);
    recolorIcon();
    // Without a fingerprint there is no key path to address: the request would go to
    // the collection itself.
    if (!key.isRevoked() && !key.fingerprint.isEmpty()) {
        m_revoke = new AppIconButton(AppIconGlyph::Delete, 20);
        m_revoke->setObjectName(QStringLiteral("revokeButton"));
        m_revoke->setToolTip(QStringLiteral("Révoquer"));
        m_revoke->setAccessibleName(QStringLiteral("Révoquer"));
        const QString fingerprint = key.fingerprint;
        // With the row as context object, the connection ends when the row is destroyed.
        connect(
            m_revoke, &QAbstractButton::clicked, this, [this, fingerprint] { Q_EMIT revokeRequested(fingerprint); });
        setTrailing(m_revoke);
    }
}

void E2eeKeyRow::changeEvent(QEvent* event)
{
    // The base class handles the event first; the icon colour was set explicitly from the theme,
    // so it is then looked up again.
    AppListTile::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        recolorIcon();
}

void E2eeKeyRow::recolorIcon()
{
    const AppTheme theme = AppTheme::of(this);
    const QColor color = m_key.isRevoked() ? theme.colors().outline : theme.colors().primary;
    // Setting the colour restyles the row, which would bring us back here.
    if (color != iconColor())
        setIconColor(color);
}

} // namespace korvane

#include "moc_e2ee_key_row.cpp"
