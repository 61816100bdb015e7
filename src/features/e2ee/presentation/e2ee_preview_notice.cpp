/*
 * Paints a themed band holding an icon and a wrapped text. The background colour is read from the
 * theme at each paint, but the icon's pixmap and the label's style are set ahead by restyle(), so
 * the constructor calls it once and changeEvent() calls it again when the style or palette
 * changes.
 */
#include "features/e2ee/presentation/e2ee_preview_notice.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace korvane {

namespace {
constexpr int kE2eeNoticeIconSize = 18;
} // namespace

const QString E2eePreviewNotice::text = QStringLiteral(
    "Aperçu — le chiffrement de bout en bout n'est pas encore appliqué aux transferts. La gestion de clés "
    "ci-dessous prépare cette fonctionnalité ; vos fichiers ne sont pas encore chiffrés de bout en bout.");

E2eePreviewNotice::E2eePreviewNotice(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("previewNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_icon->setFixedSize(kE2eeNoticeIconSize, kE2eeNoticeIconSize);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("previewNoticeText"));
    m_text->setTextFormat(Qt::PlainText);
    // Lets the long text break over several lines instead of demanding the width of a single one.
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    restyle();
}

void E2eePreviewNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(this).colors().tertiaryContainer);
}

void E2eePreviewNotice::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void E2eePreviewNotice::restyle()
{
    const AppTheme theme = AppTheme::of(this);
    const QColor onContainer = theme.colors().onTertiaryContainer;
    // A pixmap keeps the colour it was drawn with, so a new theme needs a new one. The device
    // pixel ratio goes along because 18 logical pixels cover 36 device pixels at a ratio of 2.
    m_icon->setPixmap(
        AppIcon::pixmap(AppIconGlyph::InfoOutline, kE2eeNoticeIconSize, onContainer, devicePixelRatioF()));
    theme.text().bodySmall.withColor(onContainer).applyTo(m_text);
    // The band's own background has nothing stored to change; it only needs painting again.
    update();
}

} // namespace korvane

#include "moc_e2ee_preview_notice.cpp"
