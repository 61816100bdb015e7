/*
 * Shows the recent files as a few cards above a table, and swaps the page body between a skeleton,
 * an error, an empty notice and that content. The page drives its cubit through load and loadMore
 * and draws solely in render, which runs on each state change, so nothing is updated from the
 * calls themselves. Cards and table rows share one menu, built by showRecentItemMenu. The card and
 * preload helpers take their actions as arguments and keep no page state.
 */
#include "features/collaboration/presentation/recent_files_page.h"

#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/table_date_fr.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/skeleton.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "error_views/app_error_state_view.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/collaboration/presentation/recent_file_card.h"
#include "features/collaboration/presentation/relative_time_label.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/presentation/file_icons.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Past this width the column stops growing and stays centred in the scroll area.
constexpr int kRecentContentMaxWidth = 1100;
constexpr int kRecentIconColumn = 40;
// Used less 16 px, so 40 px, both for the row's button and for the gap at the end of the header.
constexpr int kRecentActionColumn = 56;

// One row of the table: icon tile, name, modification time and "Plus d'actions".
class RecentTableRow : public QWidget {
public:
    // The row keeps its own copy of the actions, so its handlers do not depend on the page's copy.
    RecentTableRow(const DriveItem& item, const QuickAccessActions& actions, QWidget* parent)
        : QWidget(parent)
        , m_actions(actions)
    {
        setObjectName(QStringLiteral("recentRow"));
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 4, 6);
        row->setSpacing(12);
        m_tile = new QLabel(this);
        m_tile->setFixedSize(kRecentIconColumn, kRecentIconColumn);
        m_tile->setAlignment(Qt::AlignCenter);
        row->addWidget(m_tile);
        m_name = new QLabel(this);
        m_name->setObjectName(QStringLiteral("recentRowName"));
        // A file name may contain markup characters; plain text shows them literally instead of
        // letting the label detect rich text.
        m_name->setTextFormat(Qt::PlainText);
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        TextStyleBinding::bind(m_name, [](const AppTheme& theme) { return theme.text().bodyMedium; });
        // The 4 to 2 stretch, with the Ignored policies, shares out the width whatever the texts
        // are. The header uses the same stretch and side margins, so change both together or the
        // titles drift from their columns.
        row->addWidget(m_name, 4);
        m_when = new RelativeTimeLabel(formatTableDateFr, m_actions.clock, this);
        m_when->setObjectName(QStringLiteral("recentRowWhen"));
        m_when->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        TextStyleBinding::bind(m_when,
            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
        row->addWidget(m_when, 2);
        auto* more = new QToolButton(this);
        more->setObjectName(QStringLiteral("recentRowMore"));
        more->setAutoRaise(true);
        more->setToolTip(QStringLiteral("Plus d'actions"));
        more->setAccessibleName(QStringLiteral("Plus d'actions"));
        more->setIcon(AppIcon::icon(AppIconGlyph::MoreVertical, 20, AppTheme::of(this).colors().onSurfaceVariant));
        more->setFixedWidth(kRecentActionColumn - 16);
        connect(more, &QToolButton::clicked, this,
            [this, more] { showMenu(more->mapToGlobal(QPoint(0, more->height()))); });
        row->addWidget(more);
        // Comes last because setItem writes to the labels created above.
        setItem(item);
    }

    // Serves both a new row and one being reused, so everything that depends on the item has to be
    // refreshed here: tile, name, time and cursor.
    void setItem(const DriveItem& item)
    {
        m_item = item;
        const ColorScheme& colors = AppTheme::of(this).colors();
        const QColor accent = item.isFolder() ? folderColor(colors) : fileTypeColor(item, colors);
        // Drawn at the screen's density: at a ratio of 2 the pixmap is 80 by 80 pixels, while the
        // painting below still counts in 40 by 40.
        QPixmap tile(QSize(kRecentIconColumn, kRecentIconColumn) * devicePixelRatioF());
        tile.setDevicePixelRatio(devicePixelRatioF());
        // A new pixmap has undefined content; without this, the rounded corners and the
        // translucent wash would show it.
        tile.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap is handed to the label.
            QPainter painter(&tile);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor wash = accent;
            wash.setAlphaF(0.10);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(QRectF(0, 0, kRecentIconColumn, kRecentIconColumn), 8, 8);
            // The 24 px icon is centred in the 40 px tile: (40 - 24) / 2 = 8 on each side.
            AppIcon::paint(painter, fileIconFor(item), QRectF(8, 8, 24, 24), accent);
        }
        m_tile->setPixmap(tile);
        setElidedText(m_name, item.name);
        m_when->setTime(item.updatedAt);
        // The arrow marks folder rows as not clickable, in line with mouseReleaseEvent, which
        // opens files alone.
        setCursor(item.isFolder() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && !m_item.isFolder() && rect().contains(event->position().toPoint())
            && m_actions.openFile)
            m_actions.openFile(this, m_item);
        QWidget::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override { showMenu(event->globalPos()); }
    void paintEvent(QPaintEvent*) override
    {
        // WA_Hover makes the row repaint when the pointer enters or leaves, so asking underMouse
        // here is enough and no hover flag is kept.
        if (!underMouse())
            return;
        QPainter painter(this);
        QColor tint = AppTheme::of(this).colors().onSurface;
        tint.setAlpha(12);
        painter.fillRect(rect(), tint);
    }

private:
    // No folder opener is passed, so a folder's menu here has no "Ouvrir".
    void showMenu(QPoint globalPosition) { showRecentItemMenu(this, globalPosition, m_item, m_actions); }

    DriveItem m_item;
    QuickAccessActions m_actions;
    QLabel* m_tile = nullptr;
    QLabel* m_name = nullptr;
    RelativeTimeLabel* m_when = nullptr;
};

// The raised, outlined box of the table.
class RecentTableBox : public QWidget {
public:
    explicit RecentTableBox(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("recentTable"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& colors = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, colors.surfaceContainerLowest);
        painter.save();
        // The clip gives the square header band the box's rounded top corners. It is lifted before
        // the outline is drawn, since it would cut away the outer half of the stroke.
        painter.setClipPath(shape);
        painter.fillRect(QRect(0, 0, width(), kHeaderHeight), colors.surfaceContainer);
        painter.restore();
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
    }

public:
    // Shared by the painted band and the header widget placed over it; the two must stay the same
    // height.
    static constexpr int kHeaderHeight = 40;
};

QLabel* recentHeaderLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextStyleBinding::bind(label, [](const AppTheme& theme) {
        return theme.text().labelMedium.withColor(theme.colors().onSurfaceVariant);
    });
    return label;
}

QLabel* recentSectionTitle(const QString& text, QWidget* parent)
{
    return new TextLabel(
        text, [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); }, parent);
}

// The placeholder while the first page loads: a title, a row of cards, a table.
QWidget* recentSkeleton(QWidget* parent)
{
    // The shape is fixed at three cards and five rows, whatever the width, and reuses the grid's
    // gap to stay close to the real layout.
    auto* skeleton = new QWidget(parent);
    skeleton->setObjectName(QStringLiteral("recentLoading"));
    auto* column = new QVBoxLayout(skeleton);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    column->addWidget(new Skeleton(200, 22, std::nullopt, SkeletonShape::Rectangle, skeleton));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(RecentCardGrid::kGap);
    for (int k = 0; k < 3; ++k) {
        auto* card = new QVBoxLayout;
        card->addWidget(new Skeleton(std::nullopt, 120, 16.0, SkeletonShape::Rectangle, skeleton));
        card->addWidget(new Skeleton(std::nullopt, 14, std::nullopt, SkeletonShape::Rectangle, skeleton));
        card->addWidget(new Skeleton(120, 12, std::nullopt, SkeletonShape::Rectangle, skeleton));
        cards->addLayout(card, 1);
    }
    column->addLayout(cards);
    column->addWidget(new Skeleton(std::nullopt, 40, 12.0, SkeletonShape::Rectangle, skeleton));
    for (int k = 0; k < 5; ++k)
        column->addWidget(new Skeleton(std::nullopt, 36, std::nullopt, SkeletonShape::Rectangle, skeleton));
    column->addStretch(1);
    return skeleton;
}

} // namespace

void showRecentItemMenu(QWidget* context, QPoint globalPosition, const DriveItem& item,
    const QuickAccessActions& actions, std::function<void()> openFolder)
{
    // The open action may run once the context widget is gone, so it checks the guard, and it
    // holds its own copies of the action and the item.
    QPointer<QWidget> guard(context);
    QuickAccessMenuOptions options;
    options.offerStar = true;
    options.offerPublicLink = true;
    if (!item.isFolder() && actions.openFile) {
        options.open = [guard, open = actions.openFile, item] {
            if (guard)
                open(guard, item);
        };
    } else if (item.isFolder() && openFolder) {
        // A folder uses the caller's action as given, without the guard; the caller has to make
        // sure that it can still run.
        options.open = std::move(openFolder);
    }
    showQuickAccessMenu(context, globalPosition, item, actions, options);
}

// The cards are children of the grid, and the list returned holds plain pointers. It is meant for
// setCards, which places the cards and later disposes of those that are replaced.
QList<RecentFileCard*> makeRecentCards(RecentCardGrid* grid, const QList<DriveItem>& items,
    const QuickAccessActions& actions, std::function<void(const DriveItem&)> openFolder)
{
    QList<RecentFileCard*> cards;
    for (const DriveItem& item : items) {
        // Stays empty for files and when the caller cannot open folders. The card and its menu
        // receive the same action, so a click and "Ouvrir" agree.
        std::function<void()> opensFolder;
        if (item.isFolder() && openFolder)
            opensFolder = [openFolder, item] { openFolder(item); };
        auto* card = new RecentFileCard(item, opensFolder, actions.thumbnails, actions.clock, grid);
        // The card is also the context of the connection, which therefore ends with it; that is
        // why the raw pointer can be captured without a guard.
        QObject::connect(card, &RecentFileCard::openRequested, card, [card, open = actions.openFile](const DriveItem& file) {
            if (open)
                open(card, file);
        });
        QObject::connect(card, &RecentFileCard::menuRequested, card,
            [card, actions, opensFolder](const DriveItem& shown, QPoint globalPosition) {
                // The menu goes over the card, with the actions copied into the handler because
                // the caller's reference may not last until a click.
                showRecentItemMenu(card, globalPosition, shown, actions, opensFolder);
            });
        cards.append(card);
    }
    return cards;
}

void preloadRecentThumbnails(const QuickAccessActions& actions, const QList<DriveItem>& items)
{
    if (!actions.thumbnails)
        return;
    // Folders are left out, as the cards request no thumbnail for them either. The files go in one
    // call for the whole list, and none is made when nothing remains.
    QList<DriveItem> files;
    for (const DriveItem& item : items) {
        if (!item.isFolder())
            files.append(item);
    }
    if (!files.isEmpty())
        fireAndForget(actions.thumbnails->preloadThumbnailStatuses(std::move(files), PreviewSize::medium),
            QStringLiteral("aperçus des fichiers récents"));
}

// Builds the four body views first, then connects to the cubit, draws its current state and starts
// loading. The cubit must not be null, since it is used right away.
RecentFilesPage::RecentFilesPage(
    std::unique_ptr<RecentFilesCubit> cubit, QuickAccessActions actions, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("recentFilesPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Fichiers récents"), bool(onBack), this);
    if (onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [onBack] { onBack(); });
    root->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = recentSkeleton(bodyHost);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("recentError"));
    // The layout starts empty; render puts the error view into it when a load fails.
    new QVBoxLayout(m_errorHost);
    m_empty = new EmptyState(AppIconGlyph::Schedule, QStringLiteral("Aucun fichier récent"),
        QStringLiteral("Les fichiers que vous modifiez apparaissent ici."), nullptr, bodyHost);
    m_empty->setObjectName(QStringLiteral("recentEmpty"));

    auto* scroll = new QScrollArea(bodyHost);
    scroll->setObjectName(QStringLiteral("recentContent"));
    // The content takes the width of the viewport, which lets the card grid choose its columns
    // from the window's size; with the horizontal bar off, nothing scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(16, 8, 16, 24);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kRecentContentMaxWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(recentSectionTitle(QStringLiteral("Récemment ouverts"), column));
    // Two rows at most, so a narrow page shows fewer than the six cards it is given: one column
    // shows two, two columns show four.
    m_cards = new RecentCardGrid(2, column);
    columnLayout->addWidget(m_cards);
    columnLayout->addSpacing(12);
    columnLayout->addWidget(recentSectionTitle(QStringLiteral("Tous les fichiers récents"), column));
    auto* table = new RecentTableBox(column);
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(1, 0, 1, 1);
    tableColumn->setSpacing(0);
    auto* header = new QWidget(table);
    // Fixed to the height of the band that RecentTableBox paints, since this widget draws no
    // background of its own.
    header->setFixedHeight(RecentTableBox::kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 4, 0);
    headerRow->setSpacing(12);
    headerRow->addSpacing(kRecentIconColumn);
    headerRow->addWidget(recentHeaderLabel(QStringLiteral("Nom"), header), 4);
    headerRow->addWidget(recentHeaderLabel(QStringLiteral("Dernière modif."), header), 2);
    headerRow->addSpacing(kRecentActionColumn - 16);
    tableColumn->addWidget(header);
    m_rows = new RowListHost(table);
    m_rows->setSeparated(true);
    tableColumn->addWidget(m_rows);
    columnLayout->addWidget(table);
    // The button sits in a host widget so that renderContent can hide the whole row.
    m_more = new QWidget(column);
    auto* moreRow = new QHBoxLayout(m_more);
    moreRow->setContentsMargins(0, 0, 0, 0);
    auto* more = new AppButton(QStringLiteral("Charger plus"), AppButtonVariant::Text, m_more);
    more->setObjectName(QStringLiteral("recentLoadMore"));
    connect(more, &AppButton::clicked, this, &RecentFilesPage::loadMore);
    moreRow->addWidget(more, 0, Qt::AlignCenter);
    columnLayout->addWidget(m_more);
    // Takes up the spare height when the list is short, so the sections stay at the top.
    columnLayout->addStretch(1);
    centring->addWidget(column, 1);
    scroll->setWidget(content);
    m_content = scroll;

    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorHost);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_content);
    root->addWidget(bodyHost, 1);

    // Connected before load starts so that no state change is missed. The render call in between
    // shows the initial state, which would otherwise leave the body on whichever view was added
    // first.
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &RecentFilesPage::render);
    render();
    load();
}

// The connection is cut before close, so that a state change on the way out cannot call render on
// a page being destroyed. The close comes while the cubit is still alive, as the member is
// released after this body.
RecentFilesPage::~RecentFilesPage()
{
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

// Used for the first load and for the error view's retry. It returns at once; the outcome reaches
// the page through render.
void RecentFilesPage::load()
{
    fireAndForget(m_cubit->load(), QStringLiteral("chargement des fichiers récents"));
}

void RecentFilesPage::loadMore()
{
    fireAndForget(m_cubit->loadMore(), QStringLiteral("suite des fichiers récents"));
}

// Maps the cubit's state to one of the four views. The error is tested first, and a state that is
// neither an error nor loaded shows the skeleton, including the one before the first load.
void RecentFilesPage::render()
{
    if (const auto* error = m_cubit->as<RecentFilesError>()) {
        // The previous error view goes first, so repeated failures do not pile up views in the
        // host.
        delete m_error;
        m_error = new AppErrorStateView(error->failure, m_errorHost);
        m_error->setRetryOffered(true);
        connect(m_error, &AppErrorStateView::retryRequested, this, &RecentFilesPage::load);
        m_errorHost->layout()->addWidget(m_error);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    const auto* loaded = m_cubit->as<RecentFilesLoaded>();
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->items.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    renderContent(loaded->items, loaded->hasMore);
}

void RecentFilesPage::renderContent(const QList<DriveItem>& items, bool hasMore)
{
    // State changes that leave the items alone skip this block, so cards and rows are not rebuilt
    // and thumbnails are not requested again. The comparison is with the last list drawn, even if
    // an error or the skeleton was shown in between.
    if (items != m_shownItems) {
        m_shownItems = items;
        // Two rows of three at most, whatever the width.
        m_cards->setCards(makeRecentCards(m_cards, items.mid(0, 6), m_actions, {}));
        // The id is each row's key. Of the two callbacks below, the first makes a row and the
        // second brings an existing one to a new item through setItem.
        QList<std::pair<QString, DriveItem>> keyed;
        for (const DriveItem& item : items)
            keyed.append({ item.id, item });
        m_rows->setRows(
            keyed,
            [this](const DriveItem& item, QWidget* parent) { return new RecentTableRow(item, m_actions, parent); },
            [](RecentTableRow* row, const DriveItem& item) { row->setItem(item); });
        preloadRecentThumbnails(m_actions, items);
    }
    // Outside the comparison because hasMore can change while the items stay the same, for example
    // when a further page adds nothing.
    m_more->setVisible(hasMore);
    m_body->setCurrentWidget(m_content);
}

} // namespace korvane

#include "moc_recent_files_page.cpp"
