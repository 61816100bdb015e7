/*
 * Lets the user choose a destination in a folder tree that loads one level at a time. The tree's
 * state is a map of nodes by integer key, with m_roots and each node's children listing keys; the
 * row widgets are only a picture of it, and rebuild() makes them anew after a change. loadRoot()
 * and expand() are coroutines, so after each wait they check that the tree still exists and look
 * their node up again. Rows report taps and keys through callbacks to select(), toggle() and
 * focusNeighbour(). MoveItemDialog::show() puts the tree in a dialog and turns the confirmed
 * choice into a folder id.
 */
#include "features/files/presentation/move_item_dialog.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"
#include "features/files/application/folder_lister.h"
#include "features/files/data/files_log.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kFolderRowHeight = 36;
constexpr int kFolderIconSize = 18;

// One folder of the tree: indent, the expand button's place, icon and name.
class MoveFolderRow : public QWidget {
public:
    MoveFolderRow(const DriveItem& folder, int depth, bool disabled, bool selected, QWidget* parent)
        : QWidget(parent)
        , m_name(displayName(folder.name))
        , m_depth(depth)
        , m_disabled(disabled)
        , m_selected(selected)
    {
        // rebuild(), rowOf() and focusNeighbour() tell folder rows from the other widgets of the
        // layout by this name, so it must stay the same in all of them.
        setObjectName(QStringLiteral("moveFolderRow"));
        setProperty("folderId", folder.id);
        setProperty("disabledRow", disabled);
        setProperty("selectedRow", selected);
        setAccessibleName(m_name);
        setFixedHeight(kFolderRowHeight);
        setCursor(disabled ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
        // The keyboard reaches every folder that can be chosen; a greyed one is passed by.
        setFocusPolicy(disabled ? Qt::NoFocus : Qt::StrongFocus);
        m_row = new QHBoxLayout(this);
        // Each level indents by 16: depth 2 starts at 8 + 32 = 40. paintEvent() repeats this sum
        // for the icon and name, which are painted rather than laid out.
        m_row->setContentsMargins(8 + 16 * depth, 0, 8, 0);
        m_row->setSpacing(6);
    }

    QHBoxLayout* row() const { return m_row; }
    // A callback may stay unset: addRows() gives no onOpen to a disabled row or to one at the
    // depth limit.
    std::function<void()> onTap;
    // Right opens the folder's level, Left closes it.
    std::function<void(bool open)> onOpen;
    // Up and Down go to the row above or below.
    std::function<void(int step)> onStep;

protected:
    // With Ctrl, Alt or Meta held the key is replaced by 0 and falls to the default branch, so
    // such combinations go on to the base class. The keys handled here return without calling it
    // even when their callback is unset; the event stays accepted and does not travel on to the
    // parent widgets.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        switch (plain ? event->key() : 0) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (onTap)
                onTap();
            return;
        case Qt::Key_Right:
        case Qt::Key_Left:
            if (onOpen)
                onOpen(event->key() == Qt::Key_Right);
            return;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (onStep)
                onStep(event->key() == Qt::Key_Down ? 1 : -1);
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

    // The tap counts on release and only inside the row, so pressing and then sliding off chooses
    // nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_disabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        const ColorScheme& colors = theme.colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(colors.primaryContainer, 0.30));
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 8, 8);
        }
        // Drawn apart from the selection fill, since a row can have the focus, be selected, or
        // both.
        if (hasFocus()) {
            painter.setPen(QPen(colors.primary, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 1.5, -2.5, -1.5), 8, 8);
        }
        const QColor muted = withAlpha(DriveTextLevels::muted(colors), 0.40);
        // Row margin and indent, then 28 for the expand button and 6 for the layout's spacing. At
        // depth 1 the icon starts at 58 and the name at 58 + 18 + 8 = 84; in a row 420 wide the
        // name gets 328 and ends at 412, 8 short of the edge.
        const int left = 8 + 16 * m_depth + 28 + 6;
        AppIcon::paint(painter, AppIconGlyph::Folder,
            QRectF(left, (height() - kFolderIconSize) / 2.0, kFolderIconSize, kFolderIconSize),
            m_disabled ? muted : colors.primary);
        QFont font = theme.text().bodyMedium.font;
        font.setPixelSize(13);
        font.setItalic(m_disabled);
        painter.setFont(font);
        painter.setPen(m_disabled ? muted : colors.onSurface);
        const QRect text(left + kFolderIconSize + 8, 0, width() - left - kFolderIconSize - 16, height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(font).elidedText(m_name, Qt::ElideRight, text.width()));
    }

private:
    QString m_name;
    int m_depth;
    bool m_disabled;
    bool m_selected;
    QHBoxLayout* m_row;
};

} // namespace

MoveFolderTree::MoveFolderTree(FilesRepository& files, MoveDestinationRequest request, QWidget* parent)
    : QWidget(parent)
    , m_files(files)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("moveFolderTree"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(body);
    column->addWidget(scroll);
    // m_rows must exist by now. This first call shows the progress ring, since no roots are known
    // yet; loadRoot() replaces it when it ends.
    rebuild();
    fireAndForget(loadRoot(), QStringLiteral("dossiers de destination"));
}

MoveFolderTree::~MoveFolderTree() = default;

// Refuses the folder given as the current one and the folders being moved. toggle() refuses these
// too, so a moved folder cannot be opened to reach a destination inside itself.
bool MoveFolderTree::isDisabled(const QString& folderId) const
{
    return folderId == m_request.currentFolderId || m_request.movingFolderIds.contains(folderId);
}

// Keys only count up and are not given out again, so a key kept across a wait finds its own node
// or nothing. The new node is collapsed and its children are unset, meaning not loaded; an empty
// list would mean loaded with no subfolders.
int MoveFolderTree::addNode(const DriveItem& folder, int depth)
{
    const int key = m_nextKey++;
    m_nodes.emplace(key, Node { folder, depth, false, std::nullopt });
    return key;
}

// Removes the nodes and everything loaded beneath them; unknown keys are passed over. The child
// list is copied first because erasing the node destroys it.
void MoveFolderTree::dropNodes(const QList<int>& keys)
{
    for (const int key : keys) {
        const auto it = m_nodes.find(key);
        if (it == m_nodes.end())
            continue;
        const std::optional<QList<int>> children = it->second.children;
        m_nodes.erase(it);
        if (children)
            dropNodes(*children);
    }
}

QCoro::Task<> MoveFolderTree::loadRoot()
{
    // Taken before the wait, because the dialog may close and destroy the tree while the request
    // runs.
    const LifetimeGuard::Watch alive = m_guard.watch();
    FolderLister lister(m_files);
    const QString driveId = m_request.driveId;
    QList<DriveItem> folders;
    std::optional<Failure> failure;
    try {
        // driveId is a local copy, so the argument lives in the coroutine and not in the tree.
        folders = co_await lister.rootFolders(driveId);
    } catch (const Failure& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    // Must come before any use of a member: past this point the tree is known to exist.
    if (!alive)
        co_return;
    if (failure) {
        // m_roots stays unset after a failure; rebuild() tests the error first, so it does not go
        // back to the progress ring.
        m_error = FailurePresenter(AppL10n::of(this)).title(*failure);
    } else {
        QList<int> roots;
        for (const DriveItem& folder : folders)
            roots.append(addNode(folder, 0));
        // Set even when there are no folders: the empty list ends the loading state and brings up
        // the "no subfolder" text.
        m_roots = roots;
    }
    rebuild();
}

// Loads the node's children if they are not there yet, then marks it open. The row keeps its
// closed arrow during the wait, since expanded is set only at the end.
QCoro::Task<> MoveFolderTree::expand(int key)
{
    const auto it = m_nodes.find(key);
    if (it == m_nodes.end())
        co_return;
    if (!it->second.children && it->second.depth < kMaxDepth) {
        const LifetimeGuard::Watch alive = m_guard.watch();
        FolderLister lister(m_files);
        // Everything needed after the wait is copied now: the iterator may no longer be valid by
        // then.
        const QString driveId = m_request.driveId;
        const QString folderId = it->second.folder.id;
        const int depth = it->second.depth;
        QList<DriveItem> folders;
        try {
            folders = co_await lister.childFolders(driveId, folderId);
        } catch (const std::exception& error) {
            // The list stays empty, so the folder opens with nothing beneath it. Closing it
            // forgets that empty list, and the next opening tries again.
            qCWarning(lcFiles) << "Echec chargement des sous-dossiers (deplacer vers)" << error.what();
        }
        if (!alive)
            co_return;
        // The node may have gone with its collapsed parent meanwhile.
        const auto node = m_nodes.find(key);
        // Two quick clicks can start two loads of one folder. The first to finish fills in the
        // children; the second finds them here and stops, or every subfolder would get a second
        // node.
        if (node == m_nodes.end() || node->second.children)
            co_return;
        QList<int> children;
        for (const DriveItem& folder : folders)
            children.append(addNode(folder, depth + 1));
        // Looked up anew because addNode() has inserted into the map since the last search.
        m_nodes.at(key).children = children;
    }
    if (const auto node = m_nodes.find(key); node != m_nodes.end()) {
        node->second.expanded = true;
        rebuild();
    }
}

// Opening is asynchronous and rebuilds the rows at the end of expand(); closing is done at once.
void MoveFolderTree::toggle(int key)
{
    const auto it = m_nodes.find(key);
    if (it == m_nodes.end() || isDisabled(it->second.folder.id))
        return;
    if (!it->second.expanded) {
        fireAndForget(expand(key), QStringLiteral("sous-dossiers de destination"));
        return;
    }
    // Collapsing forgets what was loaded below: opening again asks anew.
    Node& node = it->second;
    node.expanded = false;
    if (node.children) {
        const QList<int> children = *node.children;
        // Unset before the nodes are dropped, so the parent does not list keys that are gone, and
        // expand() sees that it has to load again.
        node.children.reset();
        dropNodes(children);
    }
    rebuild();
}

// Choosing the chosen folder again clears the choice. It is held by folder id and not by node key,
// so it still matches after a branch was closed and reloaded under new keys.
void MoveFolderTree::select(const QString& folderId)
{
    if (isDisabled(folderId))
        return;
    if (m_selected == folderId)
        m_selected.reset();
    else
        m_selected = folderId;
    rebuild();
    Q_EMIT selectionChanged(m_selected);
}

// Shows one of four states, tested in this order: error, still loading, no folders, the tree. The
// focused row's key is read before the old rows are hidden, because hiding takes the focus away.
void MoveFolderTree::rebuild()
{
    // The rows are made anew: the keyboard stays on the folder it was on.
    std::optional<int> focusedKey;
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)
        && focused->objectName() == QLatin1String("moveFolderRow"))
        focusedKey = focused->property("nodeKey").toInt();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Often called from a callback of one of these very rows, so they are not deleted on
            // the spot: deleteLater() keeps the row valid until its handler has returned. Hiding
            // it keeps it from showing over the new rows in the meantime.
            widget->hide();
            widget->deleteLater();
        }
        // This frees the layout item alone; the widget it held is dealt with above.
        delete item;
    }
    if (m_error) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("moveTreeError"));
        auto* column = new QVBoxLayout(box);
        auto* icon = new QLabel(box);
        icon->setPixmap(AppIcon::pixmap(AppIconGlyph::ErrorOutline, 32, AppTheme::of(this).colors().error));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* text = new QLabel(QStringLiteral("Erreur de chargement : ") + *m_error, box);
        text->setObjectName(QStringLiteral("moveTreeErrorText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        m_rows->addWidget(box, 0, Qt::AlignCenter);
        m_rows->addStretch(1);
        return;
    }
    if (!m_roots) {
        auto* ring = new ProgressRing(32);
        ring->setObjectName(QStringLiteral("moveTreeLoading"));
        m_rows->addStretch(1);
        m_rows->addWidget(ring, 0, Qt::AlignCenter);
        m_rows->addStretch(1);
        return;
    }
    if (m_roots->isEmpty()) {
        auto* text = new QLabel(QStringLiteral("Aucun sous-dossier disponible à la racine."));
        text->setObjectName(QStringLiteral("moveTreeEmpty"));
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(text, 1);
        return;
    }
    addRows(*m_roots);
    m_rows->addStretch(1);
    if (focusedKey) {
        // The row may be gone: clicking the arrow of a parent closes it while the focus is on one
        // of its subfolders. The focus is then not restored.
        if (QWidget* row = rowOf(*focusedKey))
            row->setFocus(Qt::OtherFocusReason);
    }
}

// Searches the layout and not the child widgets, so rows awaiting deletion are not found.
// Stretches have no widget and are skipped.
QWidget* MoveFolderTree::rowOf(int key) const
{
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* row = m_rows->itemAt(i)->widget();
        if (row && row->objectName() == QLatin1String("moveFolderRow") && row->property("nodeKey").toInt() == key)
            return row;
    }
    return nullptr;
}

// Layout order is the order on screen, so stepping through it moves up or down across levels. With
// A, a greyed B and C, Down on A passes B and lands on C. At either end, or when the key has no
// row, the focus stays where it is.
void MoveFolderTree::focusNeighbour(int key, int step)
{
    QList<QWidget*> rows;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* row = m_rows->itemAt(i)->widget();
        if (row && row->objectName() == QLatin1String("moveFolderRow"))
            rows.append(row);
    }
    const qsizetype from = rows.indexOf(rowOf(key));
    for (qsizetype i = from + step; from >= 0 && i >= 0 && i < rows.size(); i += step) {
        if (rows.at(i)->focusPolicy() != Qt::NoFocus) {
            rows.at(i)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Goes depth first: each open folder is followed by its own children before the next folder of its
// level.
void MoveFolderTree::addRows(const QList<int>& keys)
{
    for (const int key : keys) {
        const auto it = m_nodes.find(key);
        if (it == m_nodes.end())
            continue;
        const Node& node = it->second;
        const bool disabled = isDisabled(node.folder.id);
        auto* row = new MoveFolderRow(node.folder, node.depth, disabled, m_selected == node.folder.id, nullptr);
        const QString folderId = node.folder.id;
        row->setProperty("nodeKey", key);
        // The id and the key are captured by value, because the node may be dropped while the row
        // still exists.
        row->onTap = [this, folderId] { select(folderId); };
        row->onStep = [this, key](int step) { focusNeighbour(key, step); };
        if (!disabled && node.depth < kMaxDepth) {
            // The state is captured when the row is made and stays right because each change of it
            // makes new rows. Right on an open folder and Left on a closed one therefore do
            // nothing.
            row->onOpen = [this, key, expanded = node.expanded](bool open) {
                if (open != expanded)
                    toggle(key);
            };
        }
        if (!disabled && node.depth < kMaxDepth) {
            auto* expander
                = new AppIconButton(node.expanded ? AppIconGlyph::ArrowDropUp : AppIconGlyph::ChevronRight, 20, row);
            expander->setObjectName(QStringLiteral("moveFolderExpand"));
            expander->setFixedSize(28, 28);
            expander->setToolTip(node.expanded ? QStringLiteral("Replier") : QStringLiteral("Déplier"));
            // The row's Right and Left keys do what it does: Tab goes from folder to folder.
            expander->setFocusPolicy(Qt::NoFocus);
            connect(expander, &QAbstractButton::clicked, this, [this, key] { toggle(key); });
            row->row()->addWidget(expander);
        } else {
            // Holds the place of the missing button, in step with the fixed 28 that paintEvent()
            // counts.
            row->row()->addSpacing(28);
        }
        row->row()->addStretch(1);
        // The row was made without a parent; adding it to the layout makes it a child of the body.
        m_rows->addWidget(row);
        // At once, not at the next turn of the event loop: a tap may follow right away.
        row->show();
        if (node.expanded && node.children)
            addRows(*node.children);
    }
}

namespace {

QList<QWidget*> moveDialogActions(AppDialog* dialog, MoveFolderTree* tree)
{
    auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
    cancel->setObjectName(QStringLiteral("moveCancel"));
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->dismiss(); });
    auto* confirm = new AppButton(QStringLiteral("Déplacer ici"), AppButtonVariant::Primary);
    confirm->setObjectName(QStringLiteral("moveConfirm"));
    // Nothing is chosen at first; from here on the tree's selectionChanged signal turns the button
    // on and off.
    confirm->setEnabled(false);
    QPointer<MoveFolderTree> guard(tree);
    QObject::connect(tree, &MoveFolderTree::selectionChanged, confirm,
        [confirm](const std::optional<QString>& id) { confirm->setEnabled(id.has_value()); });
    // The connection belongs to the dialog, not to the tree, so the tree is reached through a
    // QPointer that becomes null if it is destroyed first. The choice is tested again before it is
    // unwrapped.
    QObject::connect(confirm, &QAbstractButton::clicked, dialog, [dialog, guard] {
        if (guard && guard->selectedId())
            dialog->done(*guard->selectedId());
    });
    return { cancel, confirm };
}

} // namespace

// Waits for the dialog to end and gives the chosen folder's id. No result, or one that cannot be
// read as a string, gives nullopt, which the caller has to take as "do not move".
QCoro::Task<std::optional<QString>> MoveItemDialog::show(
    QWidget* context, FilesRepository& files, MoveDestinationRequest request)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("moveDialogContent"));
    content->setFixedSize(420, 380);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tree = new MoveFolderTree(files, std::move(request), content);
    column->addWidget(tree);
    const QString title = QStringLiteral("Déplacer vers…");
    // The tree is made before the dialog, so the buttons built in this callback can connect to it.
    const AppDialog::ActionsBuilder actions = [tree](AppDialog* dialog) { return moveDialogActions(dialog, tree); };
    const std::optional<QVariant> result = co_await AppDialog::show(
        context, title, content, actions, AppDialogVariant::Standard, AppIconGlyph::FolderMove);
    if (!result || !result->canConvert<QString>())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace korvane

#include "moc_move_item_dialog.cpp"
