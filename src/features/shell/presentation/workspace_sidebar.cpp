#include "features/shell/presentation/workspace_sidebar.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_text_levels.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/shell_section_header.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

struct SidebarEntry {
    const char* key;
    const char* label;
    AppIconGlyph icon;
};

// In table order: the main entries, then the categories section, then the footer.
const SidebarEntry kMainEntries[] = {
    { "home", "Accueil", AppIconGlyph::Home },
    { "workspaces", "Espaces", AppIconGlyph::Workspaces },
    { "search", "Recherche", AppIconGlyph::Search },
    { "recent", "Récents", AppIconGlyph::Schedule },
    { "favorites", "Favoris", AppIconGlyph::Star },
    { "groups", "Groupes", AppIconGlyph::Group },
};
const SidebarEntry kCategoryEntries[] = {
    { "cat.photos", "Photos", AppIconGlyph::Image },
    { "cat.videos", "Vidéos", AppIconGlyph::Video },
    { "cat.documents", "Documents", AppIconGlyph::Document },
    { "cat.audio", "Audio", AppIconGlyph::Audio },
    { "shared", "Partagés avec moi", AppIconGlyph::Share },
    { "trash", "Corbeille", AppIconGlyph::Delete },
};
const SidebarEntry kFooterEntries[] = {
    { "localFolder", "Dossier local", AppIconGlyph::Folder },
    { "settings", "Réglages", AppIconGlyph::Tune },
    { "help", "Aide et support", AppIconGlyph::InfoOutline },
};

const SidebarEntry* sidebarEntryFor(const QString& key)
{
    for (const SidebarEntry& entry : kMainEntries)
        if (key == QLatin1String(entry.key))
            return &entry;
    for (const SidebarEntry& entry : kCategoryEntries)
        if (key == QLatin1String(entry.key))
            return &entry;
    for (const SidebarEntry& entry : kFooterEntries)
        if (key == QLatin1String(entry.key))
            return &entry;
    return nullptr;
}

// The brand: a cloud mark, the name and the line under it.
QWidget* brandHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("sidebarBrand"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 12);
    row->setSpacing(12);
    auto* mark = new QLabel(header);
    mark->setObjectName(QStringLiteral("sidebarLogo"));
    mark->setFixedSize(40, 40);
    mark->setAlignment(Qt::AlignCenter);
    row->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(QStringLiteral("Korvane"), header);
    name->setObjectName(QStringLiteral("sidebarBrandName"));
    auto* line = new QLabel(QStringLiteral("Enterprise Storage"), header);
    line->setObjectName(QStringLiteral("sidebarBrandLine"));
    texts->addWidget(name);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    return header;
}

void styleBrand(QWidget* sidebar)
{
    const ColorScheme& scheme = AppTheme::of(sidebar).colors();
    if (auto* mark = sidebar->findChild<QLabel*>(QStringLiteral("sidebarLogo"))) {
        QPixmap pixmap(40 * mark->devicePixelRatioF(), 40 * mark->devicePixelRatioF());
        pixmap.setDevicePixelRatio(mark->devicePixelRatioF());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primary);
        painter.drawRoundedRect(QRectF(0, 0, 40, 40), 10, 10);
        AppIcon::paint(painter, AppIconGlyph::Cloud, QRectF(8, 8, 24, 24), scheme.onPrimary);
        painter.end();
        mark->setPixmap(pixmap);
    }
    if (auto* name = sidebar->findChild<QLabel*>(QStringLiteral("sidebarBrandName"))) {
        QFont font = name->font();
        font.setPixelSize(20);
        font.setWeight(QFont::Bold);
        name->setFont(font);
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, scheme.onSurface);
        name->setPalette(palette);
    }
    if (auto* line = sidebar->findChild<QLabel*>(QStringLiteral("sidebarBrandLine"))) {
        QFont font = line->font();
        font.setPixelSize(11);
        line->setFont(font);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, DriveTextLevels::muted(scheme));
        line->setPalette(palette);
    }
}

} // namespace

WorkspaceSidebar::WorkspaceSidebar(QSet<QString> unavailableKeys, QWidget* parent)
    : QWidget(parent)
    , m_unavailable(std::move(unavailableKeys))
{
    setObjectName(QStringLiteral("workspaceSidebar"));
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(brandHeader(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    for (const SidebarEntry& entry : kMainEntries)
        addEntry(column, QString::fromLatin1(entry.key));

    m_workspacesHeader = new ShellSectionHeader(QStringLiteral("Espaces de travail"), true, list);
    m_workspacesHeader->setObjectName(QStringLiteral("sidebarWorkspacesHeader"));
    column->addSpacing(8);
    column->addWidget(m_workspacesHeader);
    m_drivesColumn = new QVBoxLayout;
    m_drivesColumn->setSpacing(2);
    column->addLayout(m_drivesColumn);

    m_categoriesHeader = new ShellSectionHeader(QStringLiteral("Catégories"), true, list);
    m_categoriesHeader->setObjectName(QStringLiteral("sidebarCategoriesHeader"));
    column->addSpacing(8);
    column->addWidget(m_categoriesHeader);
    for (const SidebarEntry& entry : kCategoryEntries) {
        if (ShellNavRow* row = addEntry(column, QString::fromLatin1(entry.key)))
            m_categoryRows.append(row);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("sidebarFooterDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    outer->addWidget(divider);
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(8, 8, 8, 8);
    footer->setSpacing(2);
    for (const SidebarEntry& entry : kFooterEntries)
        addEntry(footer, QString::fromLatin1(entry.key));
    outer->addLayout(footer);

    connect(m_workspacesHeader, &ShellSectionHeader::expandedChanged, this, &WorkspaceSidebar::refreshVisibility);
    connect(m_categoriesHeader, &ShellSectionHeader::expandedChanged, this, &WorkspaceSidebar::refreshVisibility);
    styleBrand(this);
    refreshSelection();
    refreshVisibility();
}

ShellNavRow* WorkspaceSidebar::addEntry(QVBoxLayout* column, const QString& key)
{
    if (m_unavailable.contains(key))
        return nullptr;
    const SidebarEntry* entry = sidebarEntryFor(key);
    auto* row = new ShellNavRow(entry->icon, QString::fromUtf8(entry->label), this);
    row->setObjectName(QStringLiteral("sidebar.") + key);
    connect(row, &QAbstractButton::clicked, this, [this, key] { Q_EMIT entrySelected(key); });
    column->addWidget(row);
    m_entries.insert(key, row);
    return row;
}

void WorkspaceSidebar::setSelectedKey(const QString& key)
{
    m_selectedKey = key;
    refreshSelection();
}

void WorkspaceSidebar::setDrives(const QList<SidebarDrive>& drives)
{
    if (m_drives == drives)
        return;
    m_drives = drives;
    rebuildDrives();
}

void WorkspaceSidebar::setActiveDriveId(const std::optional<QString>& driveId)
{
    m_activeDriveId = driveId;
    refreshSelection();
}

void WorkspaceSidebar::setShowGroups(bool show)
{
    m_showGroups = show;
    refreshVisibility();
}

ShellNavRow* WorkspaceSidebar::entryRow(const QString& key) const
{
    return m_entries.value(key);
}

ShellNavRow* WorkspaceSidebar::driveRow(const QString& driveId) const
{
    for (ShellNavRow* row : m_driveRows) {
        if (row->property("driveId").toString() == driveId)
            return row;
    }
    return nullptr;
}

void WorkspaceSidebar::rebuildDrives()
{
    qDeleteAll(m_driveRows);
    m_driveRows.clear();
    for (const SidebarDrive& drive : std::as_const(m_drives)) {
        auto* row = new ShellNavRow(drive.icon, drive.name, this);
        row->setObjectName(QStringLiteral("sidebarDrive.") + drive.id);
        row->setProperty("driveId", drive.id);
        const QString id = drive.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { Q_EMIT driveSelected(id); });
        m_drivesColumn->addWidget(row);
        m_driveRows.append(row);
    }
    refreshSelection();
    refreshVisibility();
}

void WorkspaceSidebar::refreshSelection()
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.value()->setSelected(it.key() == m_selectedKey);
    for (ShellNavRow* row : std::as_const(m_driveRows))
        row->setSelected(m_activeDriveId && row->property("driveId").toString() == *m_activeDriveId);
}

void WorkspaceSidebar::refreshVisibility()
{
    if (ShellNavRow* groups = m_entries.value(QStringLiteral("groups")))
        groups->setVisible(m_showGroups);
    m_workspacesHeader->setVisible(!m_driveRows.isEmpty());
    for (ShellNavRow* row : std::as_const(m_driveRows))
        row->setVisible(m_workspacesHeader->isExpanded());
    for (QWidget* row : std::as_const(m_categoryRows))
        row->setVisible(m_categoriesHeader->isExpanded());
}

void WorkspaceSidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleBrand(this);
}

void WorkspaceSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DriveSurfaces::raised(AppTheme::of(this).colors()));
}

} // namespace korvane

#include "moc_workspace_sidebar.cpp"
