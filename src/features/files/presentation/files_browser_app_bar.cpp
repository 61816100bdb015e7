/*
 * Two prebuilt rows share one fixed-height bar, and the number of selected items decides which one
 * shows. The constructor builds both rows once; after that render() switches between them and
 * updates the title and button visibility. Nothing here listens to the selection or the browser,
 * so the bar stays as it was until render() is called again. Clicks leave by three routes: events
 * added to the browser, direct calls on the selection and actions objects, and signals for whoever
 * owns the bar.
 */
#include "features/files/presentation/files_browser_app_bar.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/header_user_avatar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <utility>

namespace korvane {

namespace {

// The buttons show only a glyph, so the tooltip text also serves as the name for screen readers.
// The parent owns the result, but the caller must still add it to a layout.
AppIconButton* appBarButton(AppIconGlyph glyph, int size, const QString& name, const QString& tip, QWidget* parent)
{
    auto* button = new AppIconButton(glyph, size, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

// The top bar while items are selected, tinted with the primary container.
class FilesSelectionBar : public QWidget {
public:
    using QWidget::QWidget;

private:
    // The colour is looked up at each paint and not stored, so a repaint is enough to pick up
    // another theme.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::of(this).colors().primaryContainer);
    }
};

} // namespace

// Sources holds references, so the browser, selection and actions must outlive the bar. It is
// stored before the body runs because both build functions read it.
FilesBrowserAppBar::FilesBrowserAppBar(Sources sources, QWidget* parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
{
    setFixedHeight(kHeight);
    m_stack = new QStackedLayout(this);
    // The first widget added to an empty stacked layout becomes the current one, so the default
    // row shows until render() decides otherwise.
    m_stack->addWidget(buildDefaultBar());
    m_stack->addWidget(buildSelectionBar());
}

QWidget* FilesBrowserAppBar::buildDefaultBar()
{
    m_defaultBar = new QWidget(this);
    m_defaultBar->setObjectName(QStringLiteral("defaultAppBar"));
    auto* row = new QHBoxLayout(m_defaultBar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    m_upButton = new AppIconButton(AppIconGlyph::ArrowBack, 22, m_defaultBar);
    m_upButton->setObjectName(QStringLiteral("upButton"));
    m_upButton->setToolTip(QStringLiteral("Retour"));
    m_upButton->setAccessibleName(QStringLiteral("Retour"));
    // The click only queues the navigation; the button's visibility changes at the next render().
    connect(m_upButton, &QAbstractButton::clicked, this, [this] { m_sources.browser.add(NavigateUp {}); });
    row->addWidget(m_upButton);
    row->addSpacing(4);
    // The title is the header's search field.
    if (m_sources.makeHeaderSearch)
        row->addWidget(m_sources.makeHeaderSearch(m_defaultBar), 1);
    else
        row->addStretch(1);
    // The item before this one takes all the spare width, whether it is the search field or a
    // blank stretch, so this button and those after it stay at the right end.
    m_detailsButton = appBarButton(
        AppIconGlyph::InfoOutline, 20, QStringLiteral("detailsToggleButton"), QStringLiteral("Details"), m_defaultBar);
    // A checkable button flips its own state on click, while the signal below carries no state.
    // Code that opens or closes the details by another route can correct the button through
    // detailsButton().
    m_detailsButton->setCheckable(true);
    connect(m_detailsButton, &QAbstractButton::clicked, this, &FilesBrowserAppBar::detailsToggleRequested);
    row->addWidget(m_detailsButton);
    m_importFolderButton = appBarButton(AppIconGlyph::Upload, 20, QStringLiteral("importFolderButton"),
        QStringLiteral("Importer un dossier"), m_defaultBar);
    connect(m_importFolderButton, &QAbstractButton::clicked, this, &FilesBrowserAppBar::importFolderRequested);
    row->addWidget(m_importFolderButton);
    if (m_sources.makeNotificationBell)
        row->addWidget(m_sources.makeNotificationBell(m_defaultBar));
    row->addWidget(new HeaderUserAvatar(m_sources.session, m_defaultBar));
    row->addSpacing(4);
    return m_defaultBar;
}

QWidget* FilesBrowserAppBar::buildSelectionBar()
{
    m_selectionBar = new FilesSelectionBar(this);
    m_selectionBar->setObjectName(QStringLiteral("selectionAppBar"));
    auto* row = new QHBoxLayout(m_selectionBar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    auto* close = new AppIconButton(AppIconGlyph::Close, 22, m_selectionBar);
    close->setObjectName(QStringLiteral("clearSelectionButton"));
    close->setToolTip(QStringLiteral("Quitter la sélection (Esc)"));
    close->setAccessibleName(QStringLiteral("Quitter la sélection"));
    // Clearing does not swap the rows by itself; the default row returns once render() sees a
    // count of zero.
    connect(close, &QAbstractButton::clicked, this, [this] { m_sources.selection.clear(); });
    row->addWidget(close);
    m_selectionTitle = new TextLabel(
        QString(),
        [](const AppTheme& theme) {
            return theme.text().titleMedium.withWeight(600).withColor(theme.colors().onPrimaryContainer);
        },
        m_selectionBar);
    m_selectionTitle->setObjectName(QStringLiteral("selectionTitle"));
    row->addWidget(m_selectionTitle, 1);
    // As the receiver of the connections below, this object takes them down with it when it is
    // destroyed.
    FilesBrowserActions* actions = &m_sources.actions;
    m_shareSelectionButton = appBarButton(AppIconGlyph::Share, 20, QStringLiteral("shareSelectionButton"),
        QStringLiteral("Partager"), m_selectionBar);
    connect(m_shareSelectionButton, &QAbstractButton::clicked, actions, &FilesBrowserActions::shareSelected);
    row->addWidget(m_shareSelectionButton);
    auto* move = appBarButton(AppIconGlyph::ArrowForward, 20, QStringLiteral("moveSelectionButton"),
        QStringLiteral("Déplacer vers..."), m_selectionBar);
    connect(move, &QAbstractButton::clicked, actions, &FilesBrowserActions::moveSelected);
    // canMove never changes after construction, so it is applied once here; the share button also
    // depends on the count and is handled in render().
    move->setVisible(m_sources.canMove);
    row->addWidget(move);
    auto* remove = appBarButton(
        AppIconGlyph::Delete, 20, QStringLiteral("deleteSelectionButton"), QStringLiteral("Supprimer"), m_selectionBar);
    connect(remove, &QAbstractButton::clicked, actions, &FilesBrowserActions::deleteSelected);
    row->addWidget(remove);
    auto* more = appBarButton(AppIconGlyph::MoreVertical, 20, QStringLiteral("moreSelectionButton"),
        QStringLiteral("Plus d'actions"), m_selectionBar);
    // The button travels with the signal so that the receiver has a widget to place its menu
    // against.
    connect(more, &QAbstractButton::clicked, this, [this, more] { Q_EMIT selectionMoreRequested(more); });
    row->addWidget(more);
    return m_selectionBar;
}

// A selection takes precedence over the folder state. With one item the title reads "1
// sélectionné" and sharing may show; with three it reads "3 sélectionnés" and the share button is
// hidden.
void FilesBrowserAppBar::render(bool onBrowser, const FilesBrowserLoaded* loaded, bool canImportFolder)
{
    const qsizetype count = m_sources.selection.count();
    if (count > 0) {
        m_selectionTitle->setText(
            count == 1 ? QStringLiteral("1 sélectionné") : QStringLiteral("%1 sélectionnés").arg(count));
        // Sharing acts on one item: the button is there only while exactly one is selected.
        m_shareSelectionButton->setVisible(count == 1 && m_sources.canShare);
        m_stack->setCurrentWidget(m_selectionBar);
        // The default row's buttons keep their old visibility while hidden behind this row; they
        // are recomputed when the selection is empty again.
        return;
    }
    m_stack->setCurrentWidget(m_defaultBar);
    // loaded may be null, and this flag guards the isRoot() call below through short-circuiting.
    // In a root folder the back button is hidden, while the import button depends only on
    // canImportFolder.
    const bool browsing = onBrowser && loaded;
    m_upButton->setVisible(browsing && !loaded->isRoot());
    m_importFolderButton->setVisible(browsing && canImportFolder);
}

} // namespace korvane

#include "moc_files_browser_app_bar.cpp"
