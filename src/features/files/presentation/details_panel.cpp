/*
 * Shows one drive item in a header and seven tabs, or a summary or placeholder when there is no
 * item. The constructor picks the content once; the tab bar then drives a stack of pages that
 * share its indexes. Factories in the input supply several pages, and a notice fills the place of
 * a missing one. The shares page is filled anew on each visit, while the info page is rebuilt when
 * the browser lists a changed version of the item. Browser state changes can also make the panel
 * ask its owner to close it.
 */
#include "features/files/presentation/details_panel.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/format_bytes.h"
#include "core/utils/french_short_date.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"
#include "design_system/toast/app_snackbar.h"
#include "features/files/application/details_panel_rules.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/domain/human_mime_label.h"
#include "features/files/presentation/file_icons.h"
#include "features/files/presentation/file_thumbnail_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdlib>

namespace korvane {

namespace {

// Stands in for a creation date or an owner that is not known.
const QString kNoDetailValue = QStringLiteral("—");

// The owner's initial on a disc, or a neutral person icon when there is no label.
class OwnerBadgeView : public QWidget {
public:
    OwnerBadgeView(const DriveItem& item, const std::optional<QString>& label, int diameter, QWidget* parent)
        : QWidget(parent)
        , m_item(item)
        , m_diameter(diameter)
    {
        setFixedSize(diameter, diameter);
        const QString trimmed = label ? label->trimmed() : QString();
        if (!trimmed.isEmpty()) {
            // A first character outside the basic plane takes two UTF-16 units, so both are kept;
            // cutting after one would leave half a character. The label is known not to be empty
            // here, which at(0) requires.
            m_initial = trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper();
            setToolTip(QStringLiteral("Cree par : ") + trimmed);
        } else {
            setToolTip(QStringLiteral("Proprietaire inconnu"));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        static const QRgb palette[] = { 0xFF1565C0, 0xFF2E7D32, 0xFF6A1B9A, 0xFF00838F, 0xFFAD1457, 0xFF4E342E,
            0xFF558B2F, 0xFF00695C, 0xFFE65100, 0xFF37474F };
        const ColorScheme colors = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (m_initial.isEmpty()) {
            painter.setBrush(colors.surfaceContainerHighest);
            painter.drawEllipse(rect());
            // The icon is centred with equal margins: on a 22 px disc it is 13.64 px wide and
            // starts 4.18 px from each edge.
            const qreal icon = m_diameter * 0.62;
            AppIcon::paint(painter, AppIconGlyph::Person,
                QRectF((m_diameter - icon) / 2, (m_diameter - icon) / 2, icon, icon), colors.onSurfaceVariant);
            return;
        }
        // Wrapping 64-bit arithmetic, done unsigned so it is defined; the absolute value
        // of the most negative hash is taken without overflow.
        quint64 hash = 0;
        // The colour depends only on the item's id, so it is the same at every paint. For the id
        // "ab" the hash is 97 * 31 + 98 = 3105, and 3105 % 10 picks palette entry 5.
        for (const QChar unit : m_item.id)
            hash = hash * 31 + unit.unicode();
        const auto signedHash = static_cast<qint64>(hash);
        const quint64 magnitude = signedHash < 0 ? quint64(0) - hash : hash;
        painter.setBrush(QColor::fromRgba(palette[magnitude % 10]));
        painter.drawEllipse(rect());
        QFont font = this->font();
        font.setBold(true);
        // A pixel size must be above zero, hence the floor of 1 for very small discs. A diameter
        // of 22 gives 12 px.
        font.setPixelSize(std::max(1, int(m_diameter * 0.55)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    DriveItem m_item;
    int m_diameter;
    QString m_initial;
};

// Fades the ends of the tab strip that have more tabs beyond them, so a tab cut by
// the edge reads as "scroll for more".
class TabStripFades : public QWidget {
public:
    TabStripFades(QScrollBar* bar, QWidget* strip)
        : QWidget(strip)
        , m_bar(bar)
    {
        // The overlay lies over the tabs, so clicks have to pass through it to reach them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Whether an end is faded depends on both the position and the range of the bar, so a
        // change of either repaints; the range changes when the strip is resized, even if the
        // position does not.
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        constexpr int kFade = 28;
        // The panel's own background, whatever it stands on (a dialog, the docked frame).
        const QColor surface = palette().color(QPalette::Window);
        // The same colour at zero alpha, so that the gradient changes only in opacity.
        QColor clear = surface;
        clear.setAlpha(0);
        QPainter painter(this);
        // A value above the minimum means that tabs are hidden on the left, and one below the
        // maximum that tabs are hidden on the right. With the bar at rest at the start only the
        // right end can fade, and with everything in view neither does.
        if (m_bar->value() > m_bar->minimum()) {
            QLinearGradient fade(0, 0, kFade, 0);
            fade.setColorAt(0, surface);
            fade.setColorAt(1, clear);
            painter.fillRect(QRect(0, 0, kFade, height()), fade);
        }
        if (m_bar->value() < m_bar->maximum()) {
            QLinearGradient fade(width() - kFade, 0, width(), 0);
            fade.setColorAt(0, clear);
            fade.setColorAt(1, surface);
            painter.fillRect(QRect(width() - kFade, 0, kFade, height()), fade);
        }
    }

private:
    QScrollBar* m_bar;
};

// The tab bar at its full width in a strip that scrolls sideways: a panel of 320 or
// 360 px cannot hold the seven labels, and the tab bar's own scroll buttons covered
// the end of the last one. The chosen tab is always brought fully into view.
class DetailsTabStrip : public QScrollArea {
public:
    DetailsTabStrip(QTabBar* tabs, QWidget* parent)
        : QScrollArea(parent)
        , m_tabs(tabs)
    {
        setObjectName(QStringLiteral("detailsTabStrip"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        setWidget(tabs);
        // Read once, so the tab bar must already have its font and its labels when the strip is
        // built.
        setFixedHeight(tabs->sizeHint().height());
        connect(tabs, &QTabBar::currentChanged, this, &DetailsTabStrip::revealCurrent);
        // A child of the strip and not of the scrolled tab bar, so the fades stay at the edges
        // while the tabs move beneath them.
        m_fades = new TabStripFades(horizontalScrollBar(), this);
    }

    // Scrolls by the least amount that shows the whole tab, and not at all if it is in view
    // already. In a viewport 320 px wide at position 0, a tab spanning 290 to 359 moves the bar to
    // 359 + 1 - 320 = 40. The extra 1 is there because QRect::right() is the last pixel inside the
    // rectangle.
    void revealCurrent()
    {
        const int index = m_tabs->currentIndex();
        // A tab bar without a current tab reports -1, and there is nothing to reveal.
        if (index < 0)
            return;
        const QRect tab = m_tabs->tabRect(index);
        QScrollBar* bar = horizontalScrollBar();
        const int left = bar->value();
        const int right = left + viewport()->width();
        if (tab.left() < left)
            bar->setValue(tab.left());
        else if (tab.right() >= right)
            bar->setValue(tab.right() + 1 - viewport()->width());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // The overlay is in no layout, so it has to be fitted to the strip by hand, and raised to
        // stay above the viewport.
        m_fades->setGeometry(rect());
        m_fades->raise();
        // A narrower strip may have cut the current tab, so it is brought back into view.
        revealCurrent();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        // The axis with the larger movement wins, so an ordinary vertical wheel scrolls the strip
        // sideways too. A usual notch of -120 moves it 60 px to the right; the scroll bar keeps
        // the result within its range.
        const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
        // Accepted even at either end of the strip, so the wheel does not go on to scroll
        // something around it.
        event->accept();
    }

private:
    QTabBar* m_tabs;
    TabStripFades* m_fades = nullptr;
};

} // namespace

// The input is moved into m_input, and m_initialTab is then read from there, since the parameter
// is left moved-from. This relies on m_input being declared before m_initialTab in the class,
// because members are initialised in order of declaration.
DetailsPanel::DetailsPanel(
    DetailsPanelInput input, FilesBrowserBloc* browser, ThumbnailLoader* thumbnails, QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_browser(browser)
    , m_thumbnails(thumbnails)
    , m_initialTab(m_input.initialTabIndex)
{
    setObjectName(QStringLiteral("detailsPanel"));
    // A click anywhere in the panel gives it the focus, so that its tab keys answer.
    setFocusPolicy(Qt::ClickFocus);
    // Equal limits fix the width. DetailsDialog raises the maximum after construction so that the
    // panel can grow there.
    setMinimumWidth(kWidth);
    setMaximumWidth(kWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The Window colour is also what TabStripFades fades to. It therefore has to be the surface
    // colour even where the owner turns the background fill off, as DetailsDialog does.
    palette.setColor(QPalette::Window, AppTheme::of(this).colors().surface);
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new Divider(this));
    // An item takes precedence over a selection. Without an item, two or more selected items give
    // the summary; a selection of just one falls through to the placeholder.
    if (m_input.item)
        column->addWidget(buildTabs(), 1);
    else if (m_input.selectedItems.size() > 1)
        column->addWidget(buildSummary(), 1);
    else
        column->addWidget(buildPlaceholder(), 1);
    if (m_browser) {
        // Stored before connecting, so the first change already has a state to be compared with.
        // Without a browser the panel neither follows its item nor asks to close by itself.
        m_lastBrowserState = m_browser->state();
        connect(m_browser, &StateHolderBase::stateChanged, this, &DetailsPanel::onBrowserChanged);
    }
}

QWidget* DetailsPanel::buildHeader()
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("detailsHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(8);
    if (m_input.item) {
        const DriveItem& item = *m_input.item;
        row->addWidget(new IconLabel(
            fileIconFor(item), 20, item.isFolder() ? folderColor(colors) : colors.onSurfaceVariant, header));
    }
    auto* title
        = new TextLabel(m_input.item ? displayName(m_input.item->name) : QStringLiteral("Details"), theme.text().titleSmall, header);
    title->setObjectName(QStringLiteral("detailsTitle"));
    title->setMinimumWidth(1);
    // The width hint of the name is ignored, so a long name gets the space that is left instead of
    // forcing the panel wider or pushing the close button out.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    auto* close = new AppIconButton(AppIconGlyph::Close, 18, header);
    close->setObjectName(QStringLiteral("detailsCloseButton"));
    close->setToolTip(QStringLiteral("Fermer le panneau"));
    close->setAccessibleName(QStringLiteral("Fermer le panneau"));
    // The panel does not hide itself; it only asks, and the owner decides. DetailsDialog answers
    // by rejecting.
    connect(close, &QAbstractButton::clicked, this, &DetailsPanel::closeRequested);
    row->addWidget(close);
    return header;
}

// Needs m_input.item to be set, which the constructor checks. Labels and pages must be added in
// the same order, because onTabChanged hands the tab's index straight to the stack and the
// details_panel constants are used as indexes into both.
QWidget* DetailsPanel::buildTabs()
{
    auto* host = new QWidget(this);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabBar = new QTabBar(host);
    m_tabBar->setObjectName(QStringLiteral("detailsTabs"));
    // No scroll buttons, no shortened labels and no stretching: the bar asks for the full width of
    // its labels, and the strip around it does the scrolling.
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setExpanding(false);
    m_tabBar->setDrawBase(false);
    QFont font = m_tabBar->font();
    font.setPixelSize(11);
    m_tabBar->setFont(font);
    const ColorScheme colors = AppTheme::of(this).colors();
    for (const QString& label :
        { QStringLiteral("Info"), QStringLiteral("Partages"), QStringLiteral("Versions"), QStringLiteral("Activite"),
            QStringLiteral("Apercu"), QStringLiteral("Commentaires"), QStringLiteral("Etiquettes") }) {
        const int index = m_tabBar->addTab(label);
        if (index == details_panel::preview)
            m_tabBar->setTabIcon(index, AppIcon::icon(AppIconGlyph::Visibility, 14, colors.onSurfaceVariant));
    }
    // Scrolled sideways, by the wheel or by choosing a tab, when the panel is narrower
    // than the seven labels.
    column->addWidget(new DetailsTabStrip(m_tabBar, host));
    m_pages = new QStackedWidget(host);
    m_pages->setObjectName(QStringLiteral("detailsPages"));
    const bool folder = m_input.item->isFolder();
    m_pages->addWidget(buildInfoTab());
    m_pages->addWidget(buildSharesTab());
    // Folders are tested first, so they get their own notice even when a versions factory is set.
    m_pages->addWidget(folder
            ? buildNotice(
                QStringLiteral("Versions"), QStringLiteral("Les dossiers n'ont pas d'historique de versions."))
            : m_input.collaborationTabs.makeVersionsTab
            ? m_input.collaborationTabs.makeVersionsTab(*m_input.item, this)
            : buildNotice(QStringLiteral("Versions"),
                QStringLiteral("L'historique des versions n'est pas encore affiché dans cette version.")));
    // Built right away, along with the other pages, whether or not the tab is ever opened; only
    // the shares page waits for a visit. An unset factory still yields a notice page, since
    // leaving one out would shift the index of every page after it.
    m_pages->addWidget(m_input.makeActivityTab
            ? m_input.makeActivityTab(*m_input.item, this)
            : buildNotice(QStringLiteral("Activite"),
                QStringLiteral("L'activité de cet élément n'est pas encore affichée dans cette version.")));
    m_pages->addWidget(buildPreviewTab());
    const ItemCollaborationTabs& collaboration = m_input.collaborationTabs;
    m_pages->addWidget(collaboration.makeCommentsTab ? collaboration.makeCommentsTab(*m_input.item, this)
                                                     : buildNotice(QStringLiteral("Commentaires"),
                                                         QStringLiteral("Les commentaires ne sont pas encore disponibles dans cette version.")));
    m_pages->addWidget(collaboration.makeTagsTab ? collaboration.makeTagsTab(*m_input.item, this)
                                                 : buildNotice(QStringLiteral("Etiquettes"),
                                                     QStringLiteral("Les étiquettes ne sont pas encore disponibles dans cette version.")));
    column->addWidget(m_pages, 1);
    // The starting tab is set before onTabChanged is connected, so the steps of that slot are done
    // by hand here: the page is switched and, if it starts on the shares, they are loaded. The
    // visit counter does not move for this first load.
    const int initial = details_panel::clampTab(m_initialTab);
    m_tabBar->setCurrentIndex(initial);
    m_pages->setCurrentIndex(initial);
    if (initial == details_panel::shares)
        reloadSharesTab();
    connect(m_tabBar, &QTabBar::currentChanged, this, &DetailsPanel::onTabChanged);
    return host;
}

// Returns an empty host that reloadSharesTab fills later, so the stack keeps one fixed page while
// its content is replaced. Without a factory m_sharesTab stays unset, and reloading does nothing.
QWidget* DetailsPanel::buildSharesTab()
{
    if (!m_input.makeSharesTab)
        return buildNotice(QStringLiteral("Partages"),
            QStringLiteral("Les partages de cet élément ne sont pas encore affichés dans cette version."));
    m_sharesTab = new QWidget(this);
    m_sharesTab->setObjectName(QStringLiteral("detailsSharesTab"));
    auto* column = new QVBoxLayout(m_sharesTab);
    column->setContentsMargins(0, 0, 0, 0);
    return m_sharesTab;
}

// A new tab, with a state holder of its own, for every visit (the key of sharesKey()).
void DetailsPanel::reloadSharesTab()
{
    if (!m_sharesTab || !m_input.item)
        return;
    QLayout* column = m_sharesTab->layout();
    // takeAt hands over the layout item but not its widget, so the two are released separately.
    // The widget is hidden at once because deleteLater only acts when control is back in the event
    // loop; until then the old tab would still show beside the new one.
    while (QLayoutItem* old = column->takeAt(0)) {
        if (QWidget* widget = old->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
    // The factory has to return a widget, as the result is used without a check.
    QWidget* tab = m_input.makeSharesTab(*m_input.item, m_sharesTab);
    // Stamped after the counters have moved, so the property tells one load of the tab from the
    // next.
    tab->setProperty("sharesKey", sharesKey());
    column->addWidget(tab);
}

// Runs at construction and again from followItem, and reads everything from m_input.item, which
// must hold the new version before a rebuild.
QWidget* DetailsPanel::buildInfoTab()
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    const DriveItem& item = *m_input.item;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailsInfoTab"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent; setWidget below makes the scroll area its owner.
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    // Captures by reference, which is sound only because the lambda is used within this method and
    // stored nowhere.
    const auto addRow
        = [&](AppIconGlyph icon, const QString& label, const QString& value, QWidget* trailing = nullptr) {
              auto* row = new QWidget(list);
              row->setObjectName(QStringLiteral("infoRow"));
              row->setAccessibleName(label);
              auto* layout = new QHBoxLayout(row);
              layout->setContentsMargins(0, 0, 0, 0);
              layout->setSpacing(8);
              layout->addWidget(new IconLabel(icon, 16, colors.onSurfaceVariant, row));
              layout->addWidget(new TextLabel(label, theme.text().bodySmall.withColor(colors.onSurfaceVariant), row));
              auto* shown = new TextLabel(value, theme.text().bodySmall, row);
              shown->setObjectName(QStringLiteral("infoValue"));
              shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
              shown->setMinimumWidth(1);
              // As with the title, a long value is confined to the space left by its label instead
              // of widening the row.
              shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
              layout->addWidget(shown, 1);
              if (trailing)
                  layout->addWidget(trailing);
              column->addWidget(row);
          };
    addRow(AppIconGlyph::Tune, QStringLiteral("Type"),
        item.isFolder() ? QStringLiteral("Dossier") : humanMimeLabel(item.mimeType));
    if (!item.isFolder())
        addRow(AppIconGlyph::Tune, QStringLiteral("Taille"), formatBytes(item.size));
    addRow(AppIconGlyph::Schedule, QStringLiteral("Modifié"), formatShortDateFr(item.updatedAt));
    addRow(AppIconGlyph::Event, QStringLiteral("Créé"),
        item.createdAt ? formatShortDateFr(*item.createdAt) : kNoDetailValue);
    // The given label comes first, then "Partagé" for a shared item, then the dash. The badge
    // receives only the label itself, so a shared item without one gets the neutral icon beside
    // "Partagé".
    const QString owner = m_input.ownerLabel ? *m_input.ownerLabel
        : item.shared                        ? QStringLiteral("Partagé")
                                             : kNoDetailValue;
    addRow(AppIconGlyph::Person, QStringLiteral("Proprietaire"), owner,
        new OwnerBadgeView(item, m_input.ownerLabel, 22, list));
    // An item still at version 1 gets no row; version 3 shows "v3".
    if (item.currentVersion > 1)
        addRow(AppIconGlyph::History, QStringLiteral("Version"), QStringLiteral("v%1").arg(item.currentVersion));
    // Folders are never locked.
    if (!item.isFolder() && m_input.collaborationTabs.makeLockSection)
        column->addWidget(m_input.collaborationTabs.makeLockSection(item, list));
    column->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

// The cases are tried from the most specific on: an image with a picture factory, an image shown
// as a thumbnail, then an icon with a caption for the rest, including folders. PDF documents also
// get a button for the viewer if a callback for it is set.
QWidget* DetailsPanel::buildPreviewTab()
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    const DriveItem& item = *m_input.item;
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("detailsPreviewTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // A missing type becomes an empty string, which matches neither images nor PDF and so ends at
    // the icon and caption.
    const QString mime = item.mimeType.value_or(QString());
    if (!item.isFolder() && mime.startsWith(u"image/") && m_input.collaborationTabs.makePreviewImage) {
        QWidget* picture = m_input.collaborationTabs.makePreviewImage(item, tab);
        // The margins of the tab take 32 of the 48 px, so this minimum fits a panel of kWidth with
        // 16 px to spare.
        picture->setMinimumSize(kWidth - 48, kWidth - 48);
        column->addWidget(picture, 1);
        return tab;
    }
    // Added only after the picture case has returned, since a picture fills the whole height. The
    // other cases end with a second stretch, and the pair centres them vertically.
    column->addStretch(1);
    if (!item.isFolder() && mime.startsWith(u"image/")) {
        auto* preview = new FileThumbnailView(item, kWidth - 48, PreviewSize::medium, m_thumbnails, tab);
        preview->setObjectName(QStringLiteral("previewImage"));
        column->addWidget(preview, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return tab;
    }
    const QColor muted = DriveTextLevels::muted(colors);
    column->addWidget(new IconLabel(fileIconFor(item), 40, muted, tab), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    const bool pdf = !item.isFolder() && mime == u"application/pdf";
    auto* caption
        = new TextLabel(pdf ? QStringLiteral("Document PDF") : QStringLiteral("Apercu non disponible pour ce type"),
            theme.text().bodySmall.withColor(muted), tab);
    caption->setObjectName(QStringLiteral("previewCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    column->addWidget(caption);
    if (pdf && m_input.collaborationTabs.openPreviewPage) {
        column->addSpacing(12);
        auto* viewer = new AppButton(QStringLiteral("Ouvrir dans visionneuse"), AppButtonVariant::Secondary, tab);
        viewer->setObjectName(QStringLiteral("previewOpenViewerButton"));
        viewer->setLeadingIcon(AppIconGlyph::OpenInNew);
        viewer->setSize(AppButtonSize::Small);
        // The click comes long after this method has returned, so the lambda holds its own copies
        // of the callback and the item instead of the local references.
        const auto openPreviewPage = m_input.collaborationTabs.openPreviewPage;
        const DriveItem shown = item;
        connect(viewer, &QAbstractButton::clicked, this, [this, openPreviewPage, shown] { openPreviewPage(this, shown); });
        column->addWidget(viewer, 0, Qt::AlignHCenter);
    }
    if (!item.isFolder() && !pdf) {
        column->addSpacing(12);
        auto* download = new AppButton(QStringLiteral("Télécharger"), AppButtonVariant::Secondary, tab);
        download->setObjectName(QStringLiteral("previewDownloadButton"));
        download->setLeadingIcon(AppIconGlyph::Download);
        download->setSize(AppButtonSize::Small);
        const QString name = quotedName(item.name);
        connect(download, &QAbstractButton::clicked, this, [this, name] {
            AppSnackbar::info(this, QStringLiteral("Utilisez le menu contextuel pour telecharger ") + name);
        });
        column->addWidget(download, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return tab;
}

// A page with one centred message, for tabs that have nothing else to show. The title is not
// drawn; it serves only as the accessible name.
QWidget* DetailsPanel::buildNotice(const QString& title, const QString& message)
{
    const AppTheme theme = AppTheme::of(this);
    auto* notice = new QWidget(this);
    notice->setObjectName(QStringLiteral("detailsNotice"));
    notice->setAccessibleName(title);
    auto* column = new QVBoxLayout(notice);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto* text
        = new TextLabel(message, theme.text().bodySmall.withColor(DriveTextLevels::muted(theme.colors())), notice);
    text->setObjectName(QStringLiteral("detailsNoticeText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return notice;
}

// Reached only without an item and with at least two selected. The size comes from the file bytes
// alone, and the folder count supplies the text appended to it.
QWidget* DetailsPanel::buildSummary()
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    auto* summary = new QWidget(this);
    summary->setObjectName(QStringLiteral("selectionSummary"));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(new IconLabel(AppIconGlyph::Checklist, 40, colors.primary, summary), 0, Qt::AlignHCenter);
    auto* count = new TextLabel(
        details_panel::selectionCountText(m_input.selectedItems), theme.text().bodyMedium.withWeight(600), summary);
    count->setObjectName(QStringLiteral("selectionCount"));
    count->setAlignment(Qt::AlignCenter);
    column->addWidget(count);
    const details_panel::SelectionTotals totals = details_panel::selectionTotals(m_input.selectedItems);
    auto* size = new TextLabel(QStringLiteral("Taille totale : ") + formatBytes(totals.fileBytes)
            + details_panel::foldersLeftOutText(totals.folders),
        theme.text().bodySmall.withColor(colors.onSurfaceVariant), summary);
    size->setObjectName(QStringLiteral("selectionSize"));
    size->setAlignment(Qt::AlignCenter);
    size->setWordWrap(true);
    column->addWidget(size);
    column->addStretch(1);
    return summary;
}

// Like the summary, this view has no tab bar or pages, which is why the methods below test for
// them before use.
QWidget* DetailsPanel::buildPlaceholder()
{
    const AppTheme theme = AppTheme::of(this);
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 24, 24, 24);
    auto* text = new TextLabel(QStringLiteral("Selectionnez un element pour voir ses details"),
        theme.text().bodyMedium.withColor(DriveTextLevels::muted(theme.colors())), holder);
    text->setObjectName(QStringLiteral("detailsPlaceholder"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    return holder;
}

// Compares with the last index requested, not with the tab on show, so repeating a request does
// not pull the user back. After a request for 1 and a click on tab 4, another 1 leaves tab 4 open,
// while a 2 switches. The index is stored as given and clamped only when applied.
void DetailsPanel::setInitialTabIndex(int index)
{
    if (index == m_initialTab)
        return;
    m_initialTab = index;
    if (m_tabBar)
        m_tabBar->setCurrentIndex(details_panel::clampTab(index));
}

// Switches whatever was requested before and leaves m_initialTab alone, so a later
// setInitialTabIndex still compares with its own last value.
void DetailsPanel::showTab(int index)
{
    if (m_tabBar)
        m_tabBar->setCurrentIndex(details_panel::clampTab(index));
}

// Gives -1 when the panel shows the summary or the placeholder.
int DetailsPanel::currentTab() const
{
    return m_tabBar ? m_tabBar->currentIndex() : -1;
}

// A visit or a raised reload count each changes the number: item "a7" after two visits with a
// reload count of 1 gives "a7#3". Without an item the part before the sign is empty.
QString DetailsPanel::sharesKey() const
{
    const QString id = m_input.item ? m_input.item->id : QString();
    return id + QLatin1Char('#') + QString::number(m_shareVisits + m_input.sharesReload);
}

void DetailsPanel::setSharesReload(int sharesReload)
{
    if (sharesReload == m_input.sharesReload)
        return;
    m_input.sharesReload = sharesReload;
    // With another tab open only the number is kept; the next visit to the shares loads them
    // anyway.
    if (m_tabBar && m_tabBar->currentIndex() == details_panel::shares)
        reloadSharesTab();
}

void DetailsPanel::onTabChanged(int index)
{
    m_pages->setCurrentIndex(index);
    // Every visit to "Partages" asks for the shares anew.
    if (index == details_panel::shares) {
        // Counted before reloading, because the new tab is stamped with the key made from this
        // number. QTabBar signals only a real change of tab, so clicking the open one again is not
        // a visit.
        ++m_shareVisits;
        reloadSharesTab();
    }
}

// Takes over the browser's newer version of the shown item, matched by id. States other than a
// loaded list are ignored, as is an item missing from the list; closing is decided separately in
// onBrowserChanged.
void DetailsPanel::followItem(const FilesBrowserState& state)
{
    const auto* loaded = std::get_if<FilesBrowserLoaded>(&state);
    if (!loaded || !m_input.item || !m_pages)
        return;
    for (const DriveItem& listed : loaded->items) {
        if (listed.id != m_input.item->id || listed == *m_input.item)
            continue;
        m_input.item = listed;
        QWidget* stale = m_pages->widget(details_panel::info);
        // Noted before the stack changes, since inserting and removing pages moves its current
        // index.
        const bool shown = m_pages->currentIndex() == details_panel::info;
        // The new page goes in at the old one's index and pushes it one place up; removing the old
        // page then puts the others back at their own indexes. removeWidget does not delete the
        // page, hence the deleteLater.
        m_pages->insertWidget(details_panel::info, buildInfoTab());
        m_pages->removeWidget(stale);
        stale->deleteLater();
        // Removing the page on show makes the stack move to a neighbour, so the info page has to
        // be chosen again. If another page was open, it stays open.
        if (shown)
            m_pages->setCurrentIndex(details_panel::info);
        return;
    }
}

void DetailsPanel::onBrowserChanged()
{
    if (!m_browser)
        return;
    const FilesBrowserState next = m_browser->state();
    // Stores the new state and yields the old one in a single step, so each change is compared
    // with the one just before it.
    const FilesBrowserState previous = std::exchange(m_lastBrowserState, next);
    followItem(next);
    // Whether to close depends on the step between two states, not on the new one alone. The
    // signal comes last, when the panel has finished its own update, because the owner may close
    // in response.
    if (m_input.item && details_panel::shouldClose(previous, next, m_input.item->id))
        Q_EMIT closeRequested();
}

} // namespace korvane

#include "moc_details_panel.cpp"
