#include "features/files/presentation/files_details_dock.h"

#include "design_system/controls/detail_panel.h"
#include "design_system/theme/app_theme.h"
#include "features/files/application/details_panel_rules.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/presentation/details_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace korvane {

FilesDetailsDock::FilesDetailsDock(Sources sources, QWidget* parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("filesDetailsDock"));
    auto* row = new QHBoxLayout(this);
    // The frame's outline runs down the left edge, beside the panel.
    row->setContentsMargins(1, 0, 0, 0);
    row->setSpacing(0);
    connect(&m_sources.selection, &StateHolderBase::stateChanged, this, &FilesDetailsDock::render);
    updateVisibility();
}

DetailsPanel* FilesDetailsDock::panel() const
{
    return m_panel;
}

void FilesDetailsDock::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    updateVisibility();
    render();
    Q_EMIT openChanged(m_open);
}

void FilesDetailsDock::openAt(int tabIndex)
{
    const bool moved = tabIndex != m_tab;
    m_tab = tabIndex;
    if (moved)
        m_userTab = -1;
    setOpen(true);
    if (moved && m_panel)
        m_panel->setInitialTabIndex(tabIndex);
}

void FilesDetailsDock::setRoom(bool room)
{
    if (room == m_room)
        return;
    m_room = room;
    updateVisibility();
    render();
}

void FilesDetailsDock::setSharesReload(int sharesReload)
{
    m_sharesReload = sharesReload;
    if (m_panel)
        m_panel->setSharesReload(sharesReload);
}

void FilesDetailsDock::updateVisibility()
{
    setVisible(m_open && m_room);
}

// A panel is built only while it shows; a new subject rebuilds it, keeping the tab the
// user was on, as one panel whose subject changes would.
void FilesDetailsDock::render()
{
    if (!m_open || !m_room) {
        if (m_panel) {
            m_panel->hide();
            m_panel->deleteLater();
        }
        m_panel = nullptr;
        m_shownItem.reset();
        m_shownSelection.clear();
        m_userTab = -1;
        return;
    }
    const QList<DriveItem> selected = m_sources.selection.state().items();
    const std::optional<DriveItem> item = selected.size() == 1 ? std::optional(selected.first()) : std::nullopt;
    if (m_panel && item == m_shownItem && selected == m_shownSelection)
        return;
    // A summary or the hint in between has no tabs; the last tab chosen still counts.
    if (m_panel && m_panel->currentTab() >= 0)
        m_userTab = m_panel->currentTab();
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    DetailsPanelInput input;
    input.item = item;
    input.selectedItems = selected;
    input.initialTabIndex = m_tab;
    input.sharesReload = m_sharesReload;
    if (m_sources.ownerLabel)
        input.ownerLabel = m_sources.ownerLabel();
    input.makeActivityTab = m_sources.makeActivityTab;
    input.makeSharesTab = m_sources.makeSharesTab;
    input.collaborationTabs = m_sources.collaborationTabs;
    m_panel = new DetailsPanel(std::move(input), &m_sources.browser, m_sources.thumbnails, this);
    if (m_userTab >= 0)
        m_panel->showTab(m_userTab);
    connect(m_panel, &DetailsPanel::closeRequested, this, [this] { setOpen(false); });
    showOnBackdrop(m_panel);
    layout()->addWidget(m_panel);
    m_shownItem = item;
    m_shownSelection = selected;
}

void FilesDetailsDock::showOnBackdrop(QWidget* panel)
{
    panel->setAutoFillBackground(false);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, DetailPanel::backdrop(AppTheme::of(this).colors()));
    panel->setPalette(palette);
}

// Docked beside the listing, the panel stands on the design system's panel frame, apart
// from the page rather than drawn on it.
void FilesDetailsDock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DetailPanel::paintFrame(painter, rect(), AppTheme::of(this).colors());
}

void FilesDetailsDock::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && m_panel)
        showOnBackdrop(m_panel);
}

} // namespace korvane

#include "moc_files_details_dock.cpp"
