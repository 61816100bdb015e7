/*
 * Builds the sidebar once from command actions, then keeps its rows in step with what the caller
 * sets. The constructor stacks the brand, a scrolled list and the footer, and sorts the actions
 * into their sections. Drive rows are the changing part: a different list of drives deletes them
 * and makes new ones. Setters store their value first, and refreshSelection() and
 * refreshVisibility() then derive highlighting and visibility from the stored state, so both can
 * be run again at no risk of drift. Resizing moves the one footer widget between the outer column
 * and the scrolled list.
 */
#include "features/shell/presentation/workspace_sidebar.h"

#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_text_levels.h"
#include "design_system/theme/text_style_binding.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/shell_section_header.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The brand: the logo, the name and the line under it.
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
    // Bound to the theme in force, so that a switch to the dark theme while the window
    // is open recolours them too, as it does the rest of the sidebar.
    TextStyleBinding::bind(name, [](const AppTheme& theme) {
        return theme.text().titleLarge.withPixelSize(20).withWeight(QFont::Bold).withColor(theme.colors().onSurface);
    });
    TextStyleBinding::bind(line, [](const AppTheme& theme) {
        return theme.text().bodySmall.withPixelSize(11).withColor(DriveTextLevels::muted(theme.colors()));
    });
    texts->addWidget(name);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    return header;
}

// The logo as the sign-in page shows it, scaled to fit its 40 pixels at the screen's
// density.
void styleBrand(QWidget* sidebar)
{
    // The label is found by the object name brandHeader() gave it, so the two literals must stay
    // equal. With no label or no logo image the method leaves the space empty.
    auto* mark = sidebar->findChild<QLabel*>(QStringLiteral("sidebarLogo"));
    const QPixmap logo = brand::logo();
    if (!mark || logo.isNull())
        return;
    const qreal ratio = mark->devicePixelRatioF();
    // The image is scaled in device pixels and then marked with the ratio, which keeps it sharp:
    // at a ratio of 1.5 it fits in 60 by 60 device pixels and still takes 40 by 40 in the layout.
    // Without the ratio on the pixmap it would be laid out at 60 and cut by the fixed size.
    QPixmap scaled = logo.scaled(QSize(40, 40) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    mark->setPixmap(scaled);
}

} // namespace

WorkspaceSidebar::WorkspaceSidebar(QList<QAction*> actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceSidebar"));
    setFixedWidth(kWidth);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_brand = brandHeader(this);
    m_outer->addWidget(m_brand);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sidebarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    ShellNavRow::makeRowSurface(this, m_scroll);
    auto* list = new QWidget(m_scroll);
    list->setAutoFillBackground(false);
    m_column = new QVBoxLayout(list);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(2);
    addEntries(m_column, actions, ShellSection::SidebarMain);

    m_workspacesHeader = new ShellSectionHeader(QStringLiteral("Espaces de travail"), true, list);
    m_workspacesHeader->setObjectName(QStringLiteral("sidebarWorkspacesHeader"));
    m_column->addSpacing(8);
    m_column->addWidget(m_workspacesHeader);
    // A nested layout holds the place between the two headers, so rebuildDrives() can simply
    // append rows without working out an index in the main column.
    m_drivesColumn = new QVBoxLayout;
    m_drivesColumn->setSpacing(2);
    m_column->addLayout(m_drivesColumn);

    m_categoriesHeader = new ShellSectionHeader(QStringLiteral("Catégories"), true, list);
    m_categoriesHeader->setObjectName(QStringLiteral("sidebarCategoriesHeader"));
    m_column->addSpacing(8);
    m_column->addWidget(m_categoriesHeader);
    addEntries(m_column, actions, ShellSection::SidebarCategories);
    // The stretch takes the spare height, which keeps the rows packed at the top. An unpinned
    // footer is added after it and so stays last.
    m_column->addStretch(1);
    m_scroll->setWidget(list);
    m_outer->addWidget(m_scroll, 1);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(0);
    auto* divider = new QFrame(m_footer);
    divider->setObjectName(QStringLiteral("sidebarFooterDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    footer->addWidget(divider);
    auto* entries = new QVBoxLayout;
    entries->setContentsMargins(8, 8, 8, 8);
    entries->setSpacing(2);
    addEntries(entries, actions, ShellSection::SidebarFooter);
    footer->addLayout(entries);
    m_outer->addWidget(m_footer);

    connect(m_workspacesHeader, &ShellSectionHeader::expandedChanged, this, &WorkspaceSidebar::refreshVisibility);
    connect(m_categoriesHeader, &ShellSectionHeader::expandedChanged, this, &WorkspaceSidebar::refreshVisibility);
    // These calls come last because they read the label, the headers and the row maps filled
    // above.
    styleBrand(this);
    refreshSelection();
    refreshVisibility();
}

// Called once per section with the whole list: actions of other sections are skipped, and the rest
// keep their given order. The actions must outlive their use here, since refreshVisibility() reads
// them through the raw pointers kept in m_actionRows. Ids should be unique, because a second row
// with the same id replaces the first in m_entries.
void WorkspaceSidebar::addEntries(QVBoxLayout* column, const QList<QAction*>& actions, ShellSection section)
{
    for (QAction* action : actions) {
        if (ShellCommands::sectionOf(action) != section)
            continue;
        const QString key = ShellCommands::idOf(action);
        ShellNavRow* row = ShellNavRow::forAction(action, this);
        row->setObjectName(QStringLiteral("sidebar.") + key);
        connect(row, &ShellNavRow::clickedWithPointer, this, &WorkspaceSidebar::chosenWithPointer);
        // An action reports a change of its visibility through this signal, and the row has to
        // follow it.
        connect(action, &QAction::changed, this, &WorkspaceSidebar::refreshVisibility);
        column->addWidget(row);
        m_entries.insert(key, row);
        m_actionRows.insert(action, row);
    }
}

void WorkspaceSidebar::setSelectedKey(const QString& key)
{
    // A key that matches no entry clears the highlight from the entries; the highlighted drive is
    // not affected.
    m_selectedKey = key;
    refreshSelection();
}

void WorkspaceSidebar::setDrives(const QList<SidebarDrive>& drives)
{
    // The comparison covers order, names and icons as well as ids. An equal list keeps the present
    // rows, and with them the keyboard focus one of them may have.
    if (m_drives == drives)
        return;
    m_drives = drives;
    rebuildDrives();
}

void WorkspaceSidebar::setActiveDriveId(const std::optional<QString>& driveId)
{
    // The id may arrive before its drive: it is kept, and rebuildDrives() applies it once the row
    // exists. An empty optional highlights no drive.
    m_activeDriveId = driveId;
    refreshSelection();
}

ShellNavRow* WorkspaceSidebar::entryRow(const QString& key) const
{
    // QHash::value() gives a null pointer for an unknown key and inserts nothing.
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
    // Deleting a row also takes it out of its layout and ends its connections; the list is cleared
    // at once so that no dangling pointer is left for the refreshes below.
    qDeleteAll(m_driveRows);
    m_driveRows.clear();
    // Rows made after the sidebar would come last in the window's focus chain, after the
    // page: they take their place under their header, for Tab and the arrows alike.
    QWidget* before = m_workspacesHeader;
    for (const SidebarDrive& drive : std::as_const(m_drives)) {
        auto* row = new ShellNavRow(drive.icon, drive.name, this);
        row->setObjectName(QStringLiteral("sidebarDrive.") + drive.id);
        row->setProperty("driveId", drive.id);
        // The id is copied for the lambda because the loop variable refers to an element of
        // m_drives, which a later setDrives() replaces.
        const QString id = drive.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { Q_EMIT driveSelected(id); });
        connect(row, &ShellNavRow::clickedWithPointer, this, &WorkspaceSidebar::chosenWithPointer);
        m_drivesColumn->addWidget(row);
        m_driveRows.append(row);
        // Each row is chained to the one before it: drives A and B give header, A, B.
        QWidget::setTabOrder(before, row);
        before = row;
    }
    refreshSelection();
    refreshVisibility();
}

void WorkspaceSidebar::refreshSelection()
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.value()->setSelected(it.key() == m_selectedKey);
    // The optional is tested before it is read. Entries and drives are matched separately, so one
    // of each can be highlighted at the same time.
    for (ShellNavRow* row : std::as_const(m_driveRows))
        row->setSelected(m_activeDriveId && row->property("driveId").toString() == *m_activeDriveId);
}

void WorkspaceSidebar::refreshVisibility()
{
    for (auto it = m_actionRows.cbegin(); it != m_actionRows.cend(); ++it) {
        // Folding applies to the category rows alone; the main and footer rows depend on their
        // action's visibility. A category row needs both its action visible and its header
        // expanded.
        const bool folded = ShellCommands::sectionOf(it.key()) == ShellSection::SidebarCategories
            && !m_categoriesHeader->isExpanded();
        it.value()->setVisible(it.key()->isVisible() && !folded);
    }
    // Without drives the header would stand over nothing, so it goes too.
    m_workspacesHeader->setVisible(!m_driveRows.isEmpty());
    for (ShellNavRow* row : std::as_const(m_driveRows))
        row->setVisible(m_workspacesHeader->isExpanded());
}

bool WorkspaceSidebar::footerPinned() const
{
    return m_footer->parentWidget() == this;
}

// The footer stays at the bottom while the column leaves room for a few rows of the list
// above it; on a shorter window it goes last in the scrolled list, where its entries are
// reached by scrolling instead of being cut, and the sidebar no longer holds the window
// taller than its screen.
void WorkspaceSidebar::placeFooter()
{
    // Size hints are used rather than current heights, so the answer does not depend on where the
    // footer sits now. With hints of 72 for the brand and 150 for the footer, 382 pixels are
    // needed: a height of 382 pins it, 381 moves it into the list.
    const int needed = m_brand->sizeHint().height() + m_footer->sizeHint().height() + kListMinimumHeight;
    const bool pin = height() >= needed;
    // Many resizes change nothing here, and this avoids moving the widget for them.
    if (pin == footerPinned())
        return;
    if (pin) {
        m_column->removeWidget(m_footer);
        m_footer->setParent(this);
        m_outer->addWidget(m_footer);
    } else {
        m_outer->removeWidget(m_footer);
        m_footer->setParent(m_scroll->widget());
        m_column->addWidget(m_footer);
    }
    // QWidget::setParent() hides the widget it moves, so it has to be shown again.
    m_footer->show();
}

void WorkspaceSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFooter();
}

void WorkspaceSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DriveSurfaces::raised(AppTheme::of(this).colors()));
}

} // namespace korvane

#include "moc_workspace_sidebar.cpp"
