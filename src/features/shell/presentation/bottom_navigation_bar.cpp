#include "features/shell/presentation/bottom_navigation_bar.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_text_levels.h"
#include "router/shell_navigation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace korvane {

namespace {

struct BottomDestination {
    const char* path;
    const char* label;
    AppIconGlyph icon;
};

// In branch order; a branch the shell does not have gets no destination.
const BottomDestination kBottomDestinations[] = {
    { "/recent", "Accueil", AppIconGlyph::Home },
    { "/pinned", "Favoris", AppIconGlyph::Star },
    { "/shared-with-me", "Partages", AppIconGlyph::Share },
    { "/", "Fichiers", AppIconGlyph::Folder },
};

} // namespace

BottomNavigationBar::BottomNavigationBar(ShellNavigation& shell, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("bottomNavigationBar"));
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    for (const BottomDestination& destination : kBottomDestinations) {
        const QString path = QString::fromLatin1(destination.path);
        const int index = m_shell.branchIndex(path);
        if (index < 0)
            continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("bottomNav:") + path);
        button->setText(QString::fromUtf8(destination.label));
        button->setProperty("glyph", int(destination.icon));
        button->setProperty("branchIndex", index);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, index] {
            m_shell.goBranch(index);
            refresh();
        });
        row->addWidget(button);
        m_buttons.append(button);
    }
    connect(&m_shell, &ShellNavigation::currentIndexChanged, this, &BottomNavigationBar::refresh);
    refresh();
}

QToolButton* BottomNavigationBar::destination(const QString& path) const
{
    for (QToolButton* button : m_buttons) {
        if (button->objectName() == QStringLiteral("bottomNav:") + path)
            return button;
    }
    return nullptr;
}

void BottomNavigationBar::refresh()
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    for (QToolButton* button : std::as_const(m_buttons)) {
        const bool current = button->property("branchIndex").toInt() == m_shell.currentIndex();
        button->setChecked(current);
        const QColor colour = current ? scheme.primary : DriveTextLevels::muted(scheme);
        button->setIcon(AppIcon::icon(AppIconGlyph(button->property("glyph").toInt()), 24, colour));
        button->setIconSize(QSize(24, 24));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colour);
        button->setPalette(palette);
        QFont font = button->font();
        font.setPixelSize(12);
        font.setWeight(current ? QFont::DemiBold : QFont::Normal);
        button->setFont(font);
    }
}

void BottomNavigationBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void BottomNavigationBar::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.fillRect(rect(), DriveSurfaces::raised(scheme));
    painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant);
}

} // namespace korvane

#include "moc_bottom_navigation_bar.cpp"
