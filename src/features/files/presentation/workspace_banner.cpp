/*
 * Shows a band naming the open drive when it belongs to an organisation, and hides itself
 * otherwise. The cubit's stateChanged signal drives refresh(), which decides on visibility and
 * text, while palette changes drive restyle(), which sets the colours of the icon and the label.
 * The constructor calls both once, since no signal has reported the current state yet. The band
 * itself is painted from the theme at each paint.
 */
#include "features/files/presentation/workspace_banner.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/drives/application/active_drive_cubit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace korvane {

WorkspaceBanner::WorkspaceBanner(ActiveDriveCubit& activeDrive, QWidget* parent)
    : QWidget(parent)
    , m_activeDrive(activeDrive)
{
    setObjectName(QStringLiteral("workspaceBanner"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin has one pixel more than the top one, the row on which paintEvent() draws
    // its line.
    row->setContentsMargins(16, 6, 12, 7);
    row->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    row->addWidget(m_icon);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("workspaceBannerText"));
    m_text->setTextFormat(Qt::PlainText);
    row->addWidget(m_text, 1);
    auto* personal = new AppButton(QStringLiteral("Drive personnel"), AppButtonVariant::Text, this);
    personal->setObjectName(QStringLiteral("workspaceBannerPersonal"));
    personal->setSize(AppButtonSize::Small);
    personal->setLeadingIcon(AppIconGlyph::Person);
    // The banner only passes the request on; it does not change the drive itself.
    connect(personal, &AppButton::clicked, this, &WorkspaceBanner::personalDriveRequested);
    row->addWidget(personal);
    connect(&m_activeDrive, &StateHolderBase::stateChanged, this, &WorkspaceBanner::refresh);
    restyle();
    refresh();
}

void WorkspaceBanner::refresh()
{
    // Null while the state is not a loaded drive, in which case the band is hidden and the label
    // keeps its former text.
    const auto* loaded = m_activeDrive.as<ActiveDriveLoaded>();
    const bool organisation = loaded && loaded->drive.type == DriveType::organization;
    setVisible(organisation);
    if (organisation)
        m_text->setText(QStringLiteral("Workspace : ") + displayName(loaded->drive.name));
}

void WorkspaceBanner::restyle()
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    m_icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Business, 16, scheme.onPrimaryContainer, devicePixelRatioF()));
    QFont font = m_text->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    m_text->setFont(font);
    // The palette is set on the label and not on the banner, so this does not bring another
    // PaletteChange back to changeEvent().
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, scheme.onPrimaryContainer);
    m_text->setPalette(palette);
    update();
}

void WorkspaceBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void WorkspaceBanner::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    QPainter painter(this);
    QColor band = scheme.primaryContainer;
    // Half transparent, so what lies behind the band shows through.
    band.setAlphaF(0.5);
    painter.fillRect(rect(), band);
    painter.fillRect(QRect(0, height() - 1, width(), 1), scheme.outlineVariant);
}

} // namespace korvane

#include "moc_workspace_banner.cpp"
