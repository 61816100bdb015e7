/*
 * Shows the trash of the active drive and lets the user restore items, delete them for good or
 * empty it. followDrive makes a new trash holder, and a permission holder if one is configured,
 * whenever another drive becomes active; both report to render. render picks one of the stacked
 * views for the state: waiting, error, empty or list. The list is rebuilt whole each time, while
 * renderActions adjusts the top bar by itself. Destructive actions and restoring everything go
 * through a confirmation dialog, after which the page checks that it still exists.
 */
#include "features/trash/presentation/trash_page.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "core/utils/table_date_fr.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/feedback/busy_layer.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/press_and_hold.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/error_snackbar.h"
#include "error_views/show_error_snackbar.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/domain/drive.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/presentation/file_icons.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/files/presentation/permission_menu_item.h"
#include "features/trash/application/trash_cubit.h"
#include "l10n/app_l10n.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QScrollArea>
#include <QStackedLayout>

#include <algorithm>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Distance from the start of a row's buttons to its right edge: a 96 pixel button area plus the 8
// pixel right margin, which is why 8 is subtracted where it is used.
constexpr int kTrashActionsColumn = 104;


// A rounded box with a thin outline around its layout (the retention reminder, the table).
class TrashOutlinedBox : public QWidget {
public:
    TrashOutlinedBox(QWidget* parent, qreal radius, bool filled)
        : QWidget(parent)
        , m_radius(radius)
        , m_filled(filled)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up at each paint, so a repaint picks up the theme in force.
        const ColorScheme& colors = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A one pixel pen is centred on its path. For a box 100 wide the path runs from 0.5 to
        // 99.5, so the line covers whole pixels inside the widget; without the inset its outer
        // half would be cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        if (m_filled)
            painter.fillPath(path, colors.surfaceContainerLowest.isValid() ? colors.surfaceContainerLowest : colors.surface);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(path);
    }

private:
    qreal m_radius;
    bool m_filled;
};

QLabel* trashPlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Left to its default, QLabel guesses the format and would render a text that looks like HTML
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// The item's icon, tinted with its colour at 10 % in a rounded square (wide rows), or in
// the neutral text colour alone (compact rows).
QLabel* trashItemIcon(const DriveItem& item, bool compact, QWidget* parent)
{
    const ColorScheme& colors = AppTheme::of(parent).colors();
    auto* icon = new QLabel(parent);
    const qreal ratio = parent->devicePixelRatioF();
    if (compact) {
        icon->setPixmap(AppIcon::pixmap(fileIconFor(item), 24, colors.onSurfaceVariant, ratio));
        return icon;
    }
    const QColor tint = item.isFolder() ? folderColor(colors) : fileTypeColor(item, colors);
    // The pixmap is sized in device pixels while the painting below stays in logical ones: at a
    // ratio of 2 it holds 80 by 80 pixels and is still drawn as a 40 by 40 square.
    QPixmap square(QSize(40, 40) * ratio);
    square.setDevicePixelRatio(ratio);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 40, 40), 10, 10);
    painter.fillPath(path, withAlpha(tint, 0.10));
    // The 20 pixel glyph is centred in the 40 pixel square by an offset of 10 on both sides.
    AppIcon::paint(painter, fileIconFor(item), QRectF(10, 10, 20, 20), tint);
    painter.end();
    icon->setPixmap(square);
    icon->setFixedSize(40, 40);
    return icon;
}

// One trashed item: a table row on a wide body, a compact tile on a narrow one.
class TrashItemRow : public QWidget {
public:
    // The row declares no Q_OBJECT and so has no signals of its own; the page hands in these
    // callbacks instead.
    struct Actions {
        std::function<void(const DriveItem&)> restore;
        std::function<void(const DriveItem&)> remove;
        std::function<void(const DriveItem&, QPoint)> menu;
    };

    TrashItemRow(const DriveItem& item, bool compact, bool mayManage, const AppL10n& l10n, const Clock& clock,
        Actions actions, QWidget* parent)
        : QWidget(parent)
        , m_item(item)
        , m_actions(std::move(actions))
    {
        setObjectName(QStringLiteral("trashRow"));
        setProperty("itemId", item.id);
        // Held without moving, the row opens its menu as a right click would, at the
        // window's top-left corner since a hold has no pointer of its own.
        connect(PressAndHold::attach(this), &PressAndHold::held, this,
            [this] { m_actions.menu(m_item, window()->mapToGlobal(QPoint(0, 0))); });
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, compact ? 8 : 10, 8, compact ? 8 : 10);
        row->setSpacing(14);
        row->addWidget(trashItemIcon(item, compact, this));
        auto* name = new ElidedNameLabel(item.name, this);
        name->setObjectName(QStringLiteral("trashRowName"));
        name->setMinimumWidth(40);
        // An ignored width hint leaves the sharing to the stretch factors instead of the text
        // lengths. In a wide row, 700 free pixels go 400 to the name, 200 to the date and 100 to
        // the size, whatever the item is called.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        TextStyleBinding::bind(name, [](const AppTheme& theme) { return theme.text().bodyMedium; });
        if (compact) {
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(name);
            // A compact row has no date; its second line gives the size, or the word for a folder,
            // whose size is not shown in either layout.
            auto* detail = trashPlainLabel(item.isFolder() ? l10n.trashFolder() : formatBytes(item.size), this);
            detail->setObjectName(QStringLiteral("trashRowDetail"));
            TextStyleBinding::bind(detail, [](const AppTheme& theme) {
                return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
            });
            texts->addWidget(detail);
            row->addLayout(texts, 1);
        } else {
            row->addWidget(name, 4);
            auto* date = trashPlainLabel(formatTableDateFr(item.updatedAt, clock), this);
            date->setObjectName(QStringLiteral("trashRowDate"));
            date->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto* size = trashPlainLabel(item.isFolder() ? QStringLiteral("—") : formatBytes(item.size), this);
            size->setObjectName(QStringLiteral("trashRowSize"));
            size->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            for (QLabel* cell : { date, size }) {
                TextStyleBinding::bind(cell, [](const AppTheme& theme) {
                    return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
                });
            }
            row->addWidget(date, 2);
            row->addWidget(size, 1);
        }
        auto* buttons = new QWidget(this);
        buttons->setFixedWidth(kTrashActionsColumn - 8);
        auto* buttonRow = new QHBoxLayout(buttons);
        buttonRow->setContentsMargins(0, 0, 0, 0);
        buttonRow->setSpacing(4);
        // Pushes the buttons to the right end, so a lone restore button does not drift to the left
        // of the fixed area.
        buttonRow->addStretch(1);
        auto* restore = AppButton::iconButton(AppIconGlyph::History, l10n.trashRestore(), buttons);
        restore->setObjectName(QStringLiteral("trashRowRestore"));
        connect(restore, &QAbstractButton::clicked, this, [this] { m_actions.restore(m_item); });
        buttonRow->addWidget(restore);
        // Decided once, when the row is built. A later change of permission shows because render
        // builds the rows again.
        if (mayManage) {
            auto* remove = AppButton::iconButton(AppIconGlyph::Delete, l10n.trashDeleteForever(), buttons);
            remove->setObjectName(QStringLiteral("trashRowDelete"));
            remove->setIconColor(AppTheme::of(this).colors().error);
            connect(remove, &QAbstractButton::clicked, this, [this] { m_actions.remove(m_item); });
            buttonRow->addWidget(remove);
        }
        row->addWidget(buttons);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override { m_actions.menu(m_item, event->globalPos()); }

private:
    // The row keeps its own copy, because the list it was built from belongs to a state that the
    // next publication replaces.
    DriveItem m_item;
    Actions m_actions;
};

QWidget* trashTableHeader(const AppL10n& l10n, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("trashTableHeader"));
    // A plain child widget does not paint its palette background unless this is set, and the tint
    // below would stay invisible.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    const ColorScheme& colors = AppTheme::of(parent).colors();
    palette.setColor(QPalette::Window, withAlpha(colors.onSurface, 0.04));
    header->setPalette(palette);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(14);
    row->addSpacing(40);
    // The numbers are stretch factors and have to match those a wide TrashItemRow gives its name,
    // date and size.
    const QList<QPair<QString, int>> columns { { QStringLiteral("Nom"), 4 }, { l10n.trashDeletedOn(), 2 },
        { QStringLiteral("Taille"), 1 } };
    for (const auto& [title, stretch] : columns) {
        auto* label = trashPlainLabel(title, header);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        TextStyleBinding::bind(
            label, [](const AppTheme& theme) { return theme.text().labelSmall.withColor(DriveTextLevels::muted(theme.colors())); });
        row->addWidget(label, stretch);
    }
    row->addSpacing(kTrashActionsColumn - 8);
    return header;
}

// A confirmation with the catalogue's "Annuler"; the confirming button is red for a
// deletion. Answers true only for the confirming button.
QCoro::Task<bool> confirmInTrash(
    QWidget* context, QString title, QString message, QString confirmLabel, bool destructive, QString cancelLabel)
{
    auto* text = new QLabel;
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setText(message);
    text->setObjectName(QStringLiteral("dialogMessage"));
    // context is used only up to the opening of the dialog, before the coroutine first waits. The
    // texts are taken by value, so they last as long as the coroutine does.
    const AppTheme theme = AppTheme::of(context);
    theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant).applyTo(text);
    AppDialog* dialog = AppDialog::open(
        context, title, text,
        [confirmLabel, cancelLabel, destructive](AppDialog* shown) {
            auto* cancel = new AppButton(cancelLabel, AppButtonVariant::Text);
            cancel->setObjectName(QStringLiteral("trashDialogCancel"));
            // The dialog is the context object of both connections, so they end with it.
            QObject::connect(cancel, &AppButton::clicked, shown, [shown] { shown->done(false); });
            auto* confirm = new AppButton(confirmLabel, destructive ? AppButtonVariant::Destructive : AppButtonVariant::Primary);
            confirm->setObjectName(QStringLiteral("trashDialogConfirm"));
            QObject::connect(confirm, &AppButton::clicked, shown, [shown] { shown->done(true); });
            cancel->setSize(AppButtonSize::Medium);
            confirm->setSize(AppButtonSize::Medium);
            return QList<QWidget*> { cancel, confirm };
        },
        destructive ? AppDialogVariant::Destructive : AppDialogVariant::Standard);
    dialog->setObjectName(QStringLiteral("trashConfirm"));
    // The dialog may end without a value, and that counts as a refusal just like the cancel
    // button.
    const std::optional<QVariant> answer = co_await AppDialog::resultOf(dialog);
    co_return answer && answer->toBool();
}

} // namespace

TrashPage::TrashPage(TrashPageDependencies deps, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_l10n(&AppL10n::of(parent))
{
    setObjectName(QStringLiteral("trashPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("trashAppBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 12, 16, 12);
    barRow->setSpacing(8);
    // A page without a way back gets no back button, and its bar is declared without one.
    if (m_deps.onBack) {
        auto* back = AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour"), bar);
        back->setObjectName(QStringLiteral("trashBack"));
        connect(back, &QAbstractButton::clicked, this, [this] { m_deps.onBack(); });
        barRow->addWidget(back);
        PageTopBar::declare(this, bar, back);
    } else {
        PageTopBar::declare(this, bar);
    }
    m_title = trashPlainLabel(QString(), bar);
    m_title->setObjectName(QStringLiteral("trashTitle"));
    TextStyleBinding::bind(m_title, [](const AppTheme& theme) { return theme.text().titleLarge; });
    barRow->addWidget(m_title, 1);
    // Both bar actions exist twice, as a labelled button and as a bare icon. renderActions shows
    // at most one of each pair, depending on the window width.
    m_restoreAll = new AppButton(QString(), AppButtonVariant::Text, bar);
    m_restoreAll->setObjectName(QStringLiteral("trashRestoreAll"));
    m_restoreAll->setLeadingIcon(AppIconGlyph::History);
    m_restoreAllIcon = AppButton::iconButton(AppIconGlyph::History, QString(), bar);
    m_restoreAllIcon->setObjectName(QStringLiteral("trashRestoreAllIcon"));
    m_emptyAll = new AppButton(QString(), AppButtonVariant::Text, bar);
    m_emptyAll->setObjectName(QStringLiteral("trashEmptyAll"));
    m_emptyAll->setLeadingIcon(AppIconGlyph::Delete);
    m_emptyAll->setErrorTone(true);
    m_emptyAllIcon = AppButton::iconButton(AppIconGlyph::Delete, QString(), bar);
    m_emptyAllIcon->setObjectName(QStringLiteral("trashEmptyAllIcon"));
    m_emptyAllIcon->setIconColor(AppTheme::of(this).colors().error);
    // The two buttons have different classes; the casts give the braced list a single element type
    // to loop over.
    for (QAbstractButton* button : { static_cast<QAbstractButton*>(m_restoreAll), static_cast<QAbstractButton*>(m_restoreAllIcon) })
        connect(button, &QAbstractButton::clicked, this,
            [this] { fireAndForget(confirmRestoreAll(), QStringLiteral("restauration de la corbeille")); });
    for (QAbstractButton* button : { static_cast<QAbstractButton*>(m_emptyAll), static_cast<QAbstractButton*>(m_emptyAllIcon) })
        connect(button, &QAbstractButton::clicked, this,
            [this] { fireAndForget(confirmEmptyTrash(), QStringLiteral("vidage de la corbeille")); });
    barRow->addWidget(m_restoreAll);
    barRow->addWidget(m_restoreAllIcon);
    barRow->addWidget(m_emptyAll);
    barRow->addWidget(m_emptyAllIcon);
    root->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_waiting = new QWidget(bodyHost);
    m_waiting->setObjectName(QStringLiteral("trashLoading"));
    auto* waitingColumn = new QVBoxLayout(m_waiting);
    waitingColumn->addWidget(new ProgressRing(36, m_waiting), 0, Qt::AlignCenter);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("trashError"));
    // Starts empty. render places a new error view in this layout for each error it draws.
    new QVBoxLayout(m_errorHost);
    m_listHost = new QWidget(bodyHost);
    auto* listLayout = new QVBoxLayout(m_listHost);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_listHost);
    m_scroll->setObjectName(QStringLiteral("trashList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listLayout->addWidget(m_scroll);
    // Lies over the list outside any layout, so resizeEvent and render have to give it its
    // geometry by hand.
    m_busy = new BusyLayer(m_listHost);
    m_busy->setObjectName(QStringLiteral("trashBusy"));
    m_busy->hide();
    m_body->addWidget(m_waiting);
    m_body->addWidget(m_errorHost);
    m_body->addWidget(m_listHost);
    root->addWidget(bodyHost, 1);

    // The order matters: applyTexts creates the empty view that render may select, and followDrive
    // can already start a load if a drive is active. The last render covers the case without a
    // drive, where followDrive returns early.
    applyTexts();
    connect(&m_deps.activeDrive, &StateHolderBase::stateChanged, this, &TrashPage::followDrive);
    followDrive();
    render();
}

void TrashPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The catalogue was first looked up through the parent. If the page is shown under another
    // one, the texts are set again and the rows rebuilt, because they took their texts when they
    // were created.
    if (&AppL10n::of(this) != m_l10n) {
        m_l10n = &AppL10n::of(this);
        applyTexts();
        render();
    }
}

void TrashPage::applyTexts()
{
    m_title->setText(m_l10n->trashTitle());
    setAccessibleName(m_title->text());
    m_restoreAll->setLabel(m_l10n->trashRestoreAll());
    m_restoreAllIcon->setToolTip(m_l10n->trashRestoreAll());
    m_emptyAll->setLabel(m_l10n->trashEmptyAction());
    m_emptyAllIcon->setToolTip(m_l10n->trashEmptyAction());
    // The empty view receives its texts on construction, so it is replaced instead of updated.
    // Whether it was on display is noted first, so that the new one can take its place. On the
    // first call there is none to replace.
    const bool shown = m_empty && m_body->currentWidget() == m_empty;
    if (m_empty)
        m_empty->deleteLater();
    m_empty = new EmptyState(AppIconGlyph::Delete, m_l10n->trashEmptyTitle(), m_l10n->trashEmptyHelp(), nullptr,
        m_body->parentWidget());
    m_empty->setObjectName(QStringLiteral("trashEmpty"));
    m_body->addWidget(m_empty);
    if (shown)
        m_body->setCurrentWidget(m_empty);
}

TrashPage::~TrashPage()
{
    if (m_trash) {
        // Cut before closing, so that no state change can reach render while the page is being
        // torn down.
        disconnect(m_trash.get(), nullptr, this, nullptr);
        m_trash->close();
    }
    if (m_permission) {
        disconnect(m_permission.get(), nullptr, this, nullptr);
        m_permission->close();
    }
}

bool TrashPage::mayManage() const
{
    // Without a permission holder, or while its answer is still pending, the right counts as
    // absent. The delete and empty actions therefore appear only once the manage right is
    // confirmed.
    if (!m_permission)
        return false;
    const auto* loaded = m_permission->as<ItemPermissionLoaded>();
    return loaded && loaded->permission == SharePermission::manage;
}

bool TrashPage::wideWindow() const
{
    // Measures the window and not the page. The bar goes by this value while the list goes by the
    // page's own width, so next to a side panel the list can be compact although the bar shows
    // full labels.
    return window()->width() >= kWideWidth;
}

void TrashPage::followDrive()
{
    const auto* loaded = m_deps.activeDrive.as<ActiveDriveLoaded>();
    // The active drive can publish again without changing. Comparing ids keeps the current list,
    // its further pages and its scroll position in that case.
    if (!loaded || loaded->drive.id == m_shownDriveId)
        return;
    const Drive drive = loaded->drive;
    m_shownDriveId = drive.id;
    if (m_trash) {
        // The holders of the previous drive are silenced and closed before new ones are made, so a
        // late answer for the old drive does not redraw the page.
        disconnect(m_trash.get(), nullptr, this, nullptr);
        m_trash->close();
    }
    if (m_permission) {
        disconnect(m_permission.get(), nullptr, this, nullptr);
        m_permission->close();
    }
    m_trash = m_deps.makeTrash();
    // Connected before load is called below, so that the first state it publishes is already
    // drawn.
    connect(m_trash.get(), &StateHolderBase::stateChanged, this, &TrashPage::render);
    m_permission = m_deps.makePermission ? m_deps.makePermission() : nullptr;
    if (m_permission) {
        connect(m_permission.get(), &StateHolderBase::stateChanged, this, &TrashPage::render);
        // The right over the trash is taken from the drive's root item. When the drive names none,
        // nothing is resolved.
        if (drive.rootItemId)
            fireAndForget(m_permission->resolve(drive.id, *drive.rootItemId), QStringLiteral("droits sur la corbeille"));
    }
    fireAndForget(m_trash->load(drive.id), QStringLiteral("chargement de la corbeille"));
    render();
}

void TrashPage::reload()
{
    const auto* loaded = m_deps.activeDrive.as<ActiveDriveLoaded>();
    if (loaded && m_trash)
        fireAndForget(m_trash->load(loaded->drive.id), QStringLiteral("chargement de la corbeille"));
}

void TrashPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_busy->setGeometry(m_listHost->rect());
    // The bar depends on the window width, so the window's own resizes are watched too. This is
    // done here because the page may not yet be in its final window during construction; the
    // property keeps the filter from being installed at every resize. A page that is itself the
    // window needs no filter.
    if (window() != this && !property("watchingWindow").toBool()) {
        window()->installEventFilter(this);
        setProperty("watchingWindow", true);
    }
    // The rows are rebuilt when the width crosses the limit between the layouts, not at every
    // resize. renderList updates m_compact, which ends the difference.
    if (m_compact != (width() < kWideWidth))
        renderList();
    renderActions();
}

bool TrashPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Resize)
        renderActions();
    // The event is only observed; passing it on lets the window handle its resize as usual.
    return QWidget::eventFilter(watched, event);
}

void TrashPage::render()
{
    renderActions();
    if (!m_trash || m_trash->is<TrashInitial>() || m_trash->is<TrashLoading>()) {
        // A new load or a list ends the error episode, so the next failure gets its own snackbar.
        m_errorShown = false;
        m_body->setCurrentWidget(m_waiting);
        return;
    }
    if (const auto* error = m_trash->as<TrashError>()) {
        // Deleted later and not at once, because the old view can be the sender of the retry
        // signal that led here.
        if (m_error)
            m_error->deleteLater();
        m_error = new AppErrorStateView(error->failure, m_errorHost);
        m_error->setRetryOffered(true);
        connect(m_error, &AppErrorStateView::retryRequested, this, &TrashPage::reload);
        m_errorHost->layout()->addWidget(m_error);
        m_body->setCurrentWidget(m_errorHost);
        // render also runs when the permission changes. The flag keeps such a redraw of the same
        // error from stacking up snackbars.
        if (!m_errorShown) {
            m_errorShown = true;
            // The snackbar waits for the user: its "Réessayer" loads the trash again.
            ErrorSnackbar* snackbar = showErrorSnackbar(this, error->failure);
            QPointer<TrashPage> page(this);
            snackbar->setAction(
                m_l10n->errorRetry(),
                [page] {
                    if (page)
                        page->reload();
                },
                this);
            // The snackbar goes with the page, so no retry is left on offer for a page that no
            // longer exists.
            connect(this, &QObject::destroyed, snackbar, &QObject::deleteLater);
        }
        return;
    }
    m_errorShown = false;
    // The three other states returned above, so the pointer cannot be null here.
    const auto* loaded = m_trash->as<TrashLoaded>();
    if (loaded->items.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    renderList();
    m_body->setCurrentWidget(m_listHost);
    m_busy->setGeometry(m_listHost->rect());
    m_busy->setVisible(loaded->busy);
    if (loaded->busy) {
        // The layer has to lie above the list to cover it. Taking the focus also moves the
        // keyboard away from the row buttons, which could otherwise still be pressed during the
        // operation.
        m_busy->raise();
        m_busy->setFocus();
    }
}

void TrashPage::renderActions()
{
    // There is no trash holder until a drive has been loaded, and all four buttons are then
    // hidden.
    const auto* loaded = m_trash ? m_trash->as<TrashLoaded>() : nullptr;
    const bool offered = loaded && !loaded->items.isEmpty();
    const bool wide = wideWindow();
    const bool manage = mayManage();
    m_restoreAll->setVisible(offered && wide);
    m_restoreAllIcon->setVisible(offered && !wide);
    // Emptying needs the manage right, while restoring is offered to anyone who sees a list that
    // is not empty.
    m_emptyAll->setVisible(offered && manage && wide);
    m_emptyAllIcon->setVisible(offered && manage && !wide);
}

void TrashPage::renderList()
{
    const auto* loaded = m_trash ? m_trash->as<TrashLoaded>() : nullptr;
    if (!loaded)
        return;
    m_compact = width() < kWideWidth;
    // The whole content is replaced below, so the position is read here and set on the new content
    // at the end.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    auto* banner = new TrashOutlinedBox(content, 10, false);
    banner->setObjectName(QStringLiteral("trashRetention"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(10);
    auto* info = new QLabel(banner);
    info->setPixmap(AppIcon::pixmap(AppIconGlyph::InfoOutline, 20, AppTheme::of(this).colors().primary, devicePixelRatioF()));
    bannerRow->addWidget(info, 0, Qt::AlignTop);
    auto* retention = trashPlainLabel(m_l10n->trashRetentionInfo(), banner);
    retention->setWordWrap(true);
    TextStyleBinding::bind(retention, [](const AppTheme& theme) {
        return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
    });
    bannerRow->addWidget(retention, 1);
    column->addWidget(banner);

    QWidget* card = m_compact ? new QWidget(content) : new TrashOutlinedBox(content, 12, true);
    card->setObjectName(m_compact ? QStringLiteral("trashCompactList") : QStringLiteral("trashTable"));
    auto* cardColumn = new QVBoxLayout(card);
    // The margin of 1 in the wide layout leaves the card's outline free; the header background
    // would otherwise be painted over it. The compact list has no outline and needs no margin.
    cardColumn->setContentsMargins(m_compact ? 0 : 1, m_compact ? 0 : 1, m_compact ? 0 : 1, m_compact ? 0 : 1);
    cardColumn->setSpacing(0);
    if (!m_compact)
        cardColumn->addWidget(trashTableHeader(*m_l10n, card));
    const bool manage = mayManage();
    TrashItemRow::Actions actions {
        .restore = [this](const DriveItem& item) { restore(item); },
        .remove = [this](const DriveItem& item) { fireAndForget(confirmDelete(item), QStringLiteral("suppression definitive")); },
        .menu = [this](const DriveItem& item, QPoint at) { showRowMenu(item, at); },
    };
    bool first = true;
    for (const DriveItem& item : loaded->items) {
        // Dividers go between rows only: three items get two of them.
        if (!first)
            cardColumn->addWidget(new Divider(card));
        first = false;
        cardColumn->addWidget(new TrashItemRow(item, m_compact, manage, *m_l10n, m_deps.clock, actions, card));
    }
    column->addWidget(card);
    if (loaded->hasMore) {
        auto* more = new AppButton(m_l10n->commonLoadMore(), AppButtonVariant::Text, content);
        more->setObjectName(QStringLiteral("trashLoadMore"));
        connect(more, &QAbstractButton::clicked, this,
            [this] { fireAndForget(m_trash->loadMore(), QStringLiteral("page suivante de la corbeille")); });
        column->addWidget(more, 0, Qt::AlignHCenter);
    }
    // The scroll area stretches its content to the full height. This takes up the surplus, so a
    // short list stays at the top.
    column->addStretch(1);
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void TrashPage::showRowMenu(const DriveItem& item, QPoint globalPosition)
{
    // The entries hold a copy of the item, because the menu can stay open longer than the row it
    // was opened from.
    QList<PermissionMenuItem> entries { { AppIconGlyph::History, m_l10n->trashRestore(), std::nullopt,
        [this, item] { restore(item); } } };
    // Asked when the menu opens, so it follows the right known at that moment and not the one the
    // row was built with.
    if (mayManage()) {
        entries.append({ AppIconGlyph::Delete, m_l10n->trashDeleteForever(), std::nullopt,
            [this, item] { fireAndForget(confirmDelete(item), QStringLiteral("suppression definitive")); }, true });
    }
    fireAndForget(showStaticItemMenu(this, globalPosition, entries), QStringLiteral("menu de la corbeille"));
}

void TrashPage::restore(const DriveItem& item)
{
    fireAndForget(restoreItem(item), QStringLiteral("restauration d'un element"));
}

QCoro::Task<> TrashPage::restoreItem(DriveItem item)
{
    // The service may answer after the page is gone, so self is checked before the window is used.
    // The item is a copy in this coroutine, since the row that passed it may have been replaced by
    // then.
    QPointer<TrashPage> self(this);
    const QString restored = m_l10n->trashItemRestored();
    const bool done = co_await m_trash->restore(item);
    // A failure needs no message here: the holder publishes TrashError, and render shows the error
    // view with its snackbar.
    if (done && self)
        AppSnackbar::success(window(), restored);
}

QCoro::Task<> TrashPage::confirmDelete(DriveItem item)
{
    QPointer<TrashPage> self(this);
    QCoro::Task<bool> asking = confirmInTrash(this, m_l10n->trashDeleteForeverQuestion(quotedName(item.name)),
        m_l10n->trashDeleteForeverWarning(), m_l10n->trashDeleteForever(), true, m_l10n->commonCancel());
    const bool confirmed = co_await std::move(asking);
    // self is tested before m_trash, because reading the member needs a page that still exists.
    if (!confirmed || !self || !m_trash)
        co_return;
    // Not awaited, since nothing is announced afterwards: the reloaded list or the error state
    // shows how it ended.
    fireAndForget(m_trash->remove(item), QStringLiteral("suppression definitive"));
}

QCoro::Task<> TrashPage::confirmEmptyTrash()
{
    const auto* loaded = m_trash ? m_trash->as<TrashLoaded>() : nullptr;
    if (!loaded)
        co_return;
    // With a further page the listed count would understate what goes.
    const QString message = loaded->hasMore ? m_l10n->trashEmptyWholeMessage()
                                            : m_l10n->trashEmptyConfirmMessage(loaded->items.size());
    QPointer<TrashPage> self(this);
    QCoro::Task<bool> asking = confirmInTrash(this, m_l10n->trashEmptyQuestion(), message, m_l10n->trashEmptyConfirm(),
        true, m_l10n->commonCancel());
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || !m_trash)
        co_return;
    const std::optional<BatchDeleteResult> result = co_await m_trash->emptyTrash();
    // An empty result means the request failed or the holder was closed. A failure already shows
    // through the error state, so no snackbar is added.
    if (!result || !self)
        co_return;
    // Refusals do not make the call fail; they change the text. With 5 items deleted and 2
    // refused, the partial message receives 5 and 2.
    const QString text = result->failed.isEmpty()
        ? m_l10n->trashEmptied(result->deleted.size())
        : m_l10n->trashPartiallyEmptied(result->deleted.size(), result->failed.size());
    AppSnackbar::success(window(), text);
}

QCoro::Task<> TrashPage::confirmRestoreAll()
{
    const auto* loaded = m_trash ? m_trash->as<TrashLoaded>() : nullptr;
    if (!loaded || loaded->items.isEmpty())
        co_return;
    QPointer<TrashPage> self(this);
    QCoro::Task<bool> asking = confirmInTrash(this, m_l10n->trashRestoreAllQuestion(),
        m_l10n->trashRestoreAllConfirmMessage(loaded->items.size()), m_l10n->trashRestoreAll(), false,
        m_l10n->commonCancel());
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || !m_trash)
        co_return;
    const std::optional<TrashRestoreCounts> counts = co_await m_trash->restoreAllListed();
    if (!counts || !self)
        co_return;
    // Counts cover all passes together: 18 restored and 2 refused give the partial text with 18
    // and 2, while no refusal gives the plain one.
    const QString text = counts->failed > 0 ? m_l10n->trashPartialRestore(counts->restored, counts->failed)
                                            : m_l10n->trashRestored(counts->restored);
    AppSnackbar::success(window(), text);
}

} // namespace korvane

#include "moc_trash_page.cpp"
