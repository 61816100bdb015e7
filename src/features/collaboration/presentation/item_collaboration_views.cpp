/*
 * Builds the panels for an item's comments, tags and lock, all driven by the same cycle. A user
 * action starts a cubit coroutine through fireAndForget, the cubit emits stateChanged, and
 * render() rebuilds the widgets from the new state, so the widgets are never the place where data
 * is kept. Coroutines that touch a widget after a co_await check a QPointer first, because the
 * panel can be destroyed while they are suspended. The comment and lock panels own their cubits,
 * while the tag editor borrows one that its surrounding tab owns and closes.
 */
#include "features/collaboration/presentation/item_collaboration_views.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/chip_wrap.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "features/collaboration/application/item_collaboration_cubits.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/collaboration/domain/collaboration_time.h"
#include "features/collaboration/presentation/collaboration_icons.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

#include <QCoroSignal>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// One tag with its remove button. It holds no link to the cubit: the callback passed in does the
// removal, and the chip itself disappears when the editor next rebuilds its chips.
class TagChip : public QWidget {
public:
    TagChip(const QString& name, std::function<void()> remove, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("tagChip"));
        // Assistive tools get the name as stored, while the label shows what displayName makes of
        // it.
        setAccessibleName(name);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 2, 2, 2);
        row->setSpacing(4);
        auto* label = new TextLabel(displayName(name), TextLevel::bodySmall, TextTone::standard, this);
        // Bounds a long name, so that one chip can't take over the width of the wrap and the
        // remove button stays next to the text.
        label->setMaximumWidth(240);
        row->addWidget(label);
        auto* close = new AppIconButton(AppIconGlyph::Close, 14, this);
        close->setObjectName(QStringLiteral("tagChipRemove"));
        close->setToolTip(QStringLiteral("Retirer"));
        close->setButtonSize(22);
        connect(close, &QAbstractButton::clicked, this, [remove] { remove(); });
        row->addWidget(close);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme colors = AppTheme::of(this).colors();
        QPainterPath shape;
        // The half-pixel inset puts the 1 px outline on pixel centres. On a chip 100 px wide the
        // path runs from 0.5 to 99.5, so the pen covers exactly 0 to 100; without the inset half
        // of the line would be clipped at the edges.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, colors.surfaceContainerHigh);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
    }
};

} // namespace

// ---- comments

ItemCommentsTab::ItemCommentsTab(CommentsRemoteDatasource& remote, QString driveId, QString itemId,
    SignedInUserId userId, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::make_unique<ItemCommentsCubit>(remote, std::move(driveId), std::move(itemId)))
    , m_userId(std::move(userId))
{
    setObjectName(QStringLiteral("detailsCommentsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* thread = new QWidget(this);
    m_body = new QStackedLayout(thread);
    m_loading = new QWidget(thread);
    (new QVBoxLayout(m_loading))->addWidget(new ProgressRing(28, m_loading), 0, Qt::AlignCenter);
    m_error = new TextLabel(
        QStringLiteral("Erreur de chargement des commentaires"), TextLevel::bodyMedium, TextTone::error, thread);
    m_error->setObjectName(QStringLiteral("commentsError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_empty = new TextLabel(QStringLiteral("Aucun commentaire.\nSoyez le premier a commenter."), TextLevel::bodyMedium,
        TextTone::muted, thread);
    m_empty->setObjectName(QStringLiteral("commentsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    auto* scroll = new QScrollArea(thread);
    scroll->setObjectName(QStringLiteral("commentsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(12, 8, 12, 8);
    m_rows->setSpacing(6);
    scroll->setWidget(content);
    m_list = scroll;
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    column->addWidget(thread, 1);
    column->addWidget(new Divider(this));

    auto* composerRow = new QWidget(this);
    auto* row = new QHBoxLayout(composerRow);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(6);
    m_composer = new QPlainTextEdit(composerRow);
    m_composer->setObjectName(QStringLiteral("commentComposer"));
    m_composer->setPlaceholderText(QStringLiteral("Ajouter un commentaire…"));
    // Tab moves on to the send button instead of inserting a tab character, so the keyboard can
    // leave the field.
    m_composer->setTabChangesFocus(true);
    m_composer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_composer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int line = m_composer->fontMetrics().lineSpacing();
    m_composer->setMinimumHeight(line + 14);
    m_composer->setMaximumHeight(4 * line + 14);
    m_composer->setFixedHeight(2 * line + 20);
    // QPlainTextEdit would turn Return into a new line by itself, so the key has to be caught
    // before it gets there.
    m_composer->installEventFilter(this);
    row->addWidget(m_composer, 1);
    m_send = AppButton::iconButton(AppIconGlyph::ArrowForward, QStringLiteral("Publier"), composerRow);
    m_send->setObjectName(QStringLiteral("commentSend"));
    connect(m_send, &QAbstractButton::clicked, this, [this] { fireAndForget(publish(), QStringLiteral("publication d'un commentaire")); });
    row->addWidget(m_send, 0, Qt::AlignBottom);
    column->addWidget(composerRow);

    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &ItemCommentsTab::render);
    // Shows the loading page until the load started on the next line changes the state.
    render();
    fireAndForget(m_cubit->load(), QStringLiteral("commentaires d'un element"));
}

ItemCommentsTab::~ItemCommentsTab()
{
    // Detached before close(), so that no state change reaches render while the tab is being
    // destroyed. The cubit itself is freed after this body.
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

// Return and the keypad's Enter publish, while Shift with either falls through to the editor and
// makes a line break. Only Shift is tested, because keypad keys carry a modifier of their own and
// a test for no modifiers at all would miss them.
bool ItemCommentsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_composer && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            fireAndForget(publish(), QStringLiteral("publication d'un commentaire"));
            // Consumed even when publish() turns the text down, so pressing Return in an empty
            // field doesn't leave a blank line behind.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sends the typed comment, and is reached from both the send button and the Return key. The key
// works while the button is disabled, which is why the state is checked again here and not left to
// the button.
QCoro::Task<> ItemCommentsTab::publish()
{
    const QString typed = m_composer->toPlainText();
    // Trimming serves the test only: a text of three spaces is refused, but " ok " is passed on
    // with its spaces.
    if (typed.trimmed().isEmpty())
        co_return;
    // Before the comments are loaded, or while another change is running, nothing happens and the
    // text stays in the field. `loaded` is used only up to the co_await, since the state can be
    // replaced during the wait.
    const ItemCommentsLoaded* loaded = m_cubit->as<ItemCommentsLoaded>();
    if (!loaded || loaded->busy)
        co_return;
    QPointer<ItemCommentsTab> self(this);
    // The field is free for the next comment at once; a refused text is not put back.
    m_composer->clear();
    co_await m_cubit->add(typed);
    // The tab may have been closed while the request was running; from here on `this` is valid
    // only if the guard still is.
    if (!self)
        co_return;
    if (const std::optional<Failure> failure = m_cubit->takeLastError())
        AppSnackbar::error(this, QStringLiteral("Commentaire non publie : ") + failure->message());
}

// Reads the whole state each time. Sending is possible only when the thread is loaded and idle, so
// the button is set before the early returns. The rows are rebuilt only for a list with comments;
// on the other pages the old ones stay hidden until then.
void ItemCommentsTab::render()
{
    const auto* loaded = m_cubit->as<ItemCommentsLoaded>();
    m_send->setEnabled(loaded && !loaded->busy);
    if (m_cubit->is<ItemCommentsError>()) {
        m_body->setCurrentWidget(m_error);
        return;
    }
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->comments.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // Takes the closing stretch out along with the rows, which is why it is added again after the
    // loop.
    clearCollaborationLayout(m_rows);
    // Asked at each render, so the edit and delete buttons follow the user signed in at that time.
    // Without a function the answer is nullopt, as for nobody signed in.
    const std::optional<QString> me = m_userId ? m_userId() : std::nullopt;
    for (const FileComment& comment : loaded->comments)
        m_rows->addWidget(commentRow(comment, comment.isEditableBy(me)));
    m_rows->addStretch(1);
    m_body->setCurrentWidget(m_list);
}

// Builds one row; `mine` adds the edit and delete buttons. The parent given to the row is
// provisional: addWidget in render moves it to the widget that holds the thread's layout.
QWidget* ItemCommentsTab::commentRow(const FileComment& comment, bool mine)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* row = new QWidget(m_list);
    row->setObjectName(QStringLiteral("commentRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    layout->addWidget(new IconLabel(AppIconGlyph::Person, 20, colors.onSurfaceVariant, row), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // A deleted comment keeps its row and its date, but a fixed text in italics takes the place of
    // the message.
    auto* title = comment.deleted
        ? new TextLabel(QStringLiteral("Commentaire supprime"), TextLevel::bodyMedium, TextTone::muted, row)
        : new TextLabel(displayText(comment.message.value_or(QString())), TextLevel::bodyMedium, TextTone::standard, row);
    title->setObjectName(QStringLiteral("commentMessage"));
    title->setWordWrap(true);
    if (comment.deleted) {
        QFont italic = title->font();
        italic.setItalic(true);
        title->setFont(italic);
    }
    text->addWidget(title);
    auto* when = new TextLabel(collaboration::shortLocalDateTime(comment.createdAt)
            + (comment.edited ? QStringLiteral(" (modifie)") : QString()),
        TextLevel::bodySmall, TextTone::muted, row);
    when->setObjectName(QStringLiteral("commentDate"));
    text->addWidget(when);
    layout->addLayout(text, 1);
    if (mine) {
        auto* edit = collaborationGlyphButton(CollaborationGlyph::pencil, QStringLiteral("Modifier mon commentaire"), row);
        edit->setObjectName(QStringLiteral("commentEdit"));
        // Copied for the handlers: `comment` refers to an element of the cubit's state, which may
        // have been replaced by the time of a click. The message is the stored one, not the result
        // of displayText, so that editing starts from the real text.
        const QString id = comment.id;
        const QString message = comment.message.value_or(QString());
        connect(edit, &QToolButton::clicked, this,
            [this, id, message] { fireAndForget(editComment(id, message), QStringLiteral("modification d'un commentaire")); });
        layout->addWidget(edit, 0, Qt::AlignTop);
        auto* remove = collaborationGlyphButton(CollaborationGlyph::bin, QStringLiteral("Supprimer mon commentaire"), row);
        remove->setObjectName(QStringLiteral("commentDelete"));
        connect(remove, &QToolButton::clicked, this,
            [this, id] { fireAndForget(m_cubit->remove(id), QStringLiteral("suppression d'un commentaire")); });
        layout->addWidget(remove, 0, Qt::AlignTop);
    }
    return row;
}

// Opens a dialog with the text and waits for it to close. Both strings are taken by value so that
// they live in the coroutine: a render during the wait can delete the row, and with it the button
// whose handler held them.
QCoro::Task<> ItemCommentsTab::editComment(QString commentId, QString message)
{
    QPointer<ItemCommentsTab> self(this);
    auto* field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("commentEditField"));
    field->setPlainText(message);
    const int line = field->fontMetrics().lineSpacing();
    field->setFixedHeight(3 * line + 14);
    field->setMinimumWidth(240);
    // The save handler runs later, when the dialog may already have dropped the field; the guard
    // turns that case into an empty string instead of a read from a deleted widget.
    QPointer<QPlainTextEdit> watched(field);
    AppDialog* dialog = AppDialog::open(this, QStringLiteral("Modifier le commentaire"), field, [watched](AppDialog* d) {
        auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
        QObject::connect(cancel, &QAbstractButton::clicked, d, [d] { d->dismiss(); });
        auto* save = new AppButton(QStringLiteral("Enregistrer"), AppButtonVariant::Primary);
        save->setObjectName(QStringLiteral("commentEditSave"));
        QObject::connect(save, &QAbstractButton::clicked, d, [d, watched] {
            d->done(watched ? watched->toPlainText() : QString());
        });
        return QList<QWidget*> { cancel, save };
    });
    field->setFocus();
    const std::optional<QVariant> result = co_await AppDialog::resultOf(dialog);
    // Without a result, as opposed to a saved text, there is nothing to update. The tab is tested
    // too, since m_cubit belongs to it and would be gone as well.
    if (!self || !result)
        co_return;
    const QString text = result->toString();
    co_await m_cubit->update(commentId, text);
}

// ---- tags

TagChipsEditor::TagChipsEditor(ItemTagsCubit& cubit, QString driveId, QString itemId, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_driveId(std::move(driveId))
    , m_itemId(std::move(itemId))
{
    setObjectName(QStringLiteral("tagChipsEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(0);
    m_progress = thinProgress(this);
    column->addWidget(m_progress);
    m_error = new TextLabel(QString(), TextLevel::bodyMedium, TextTone::error, this);
    m_error->setObjectName(QStringLiteral("tagsError"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    m_loaded = new QWidget(this);
    auto* loadedColumn = new QVBoxLayout(m_loaded);
    loadedColumn->setContentsMargins(0, 0, 0, 0);
    loadedColumn->setSpacing(8);
    m_chips = new ChipWrap(6, m_loaded);
    m_chips->setObjectName(QStringLiteral("tagChips"));
    loadedColumn->addWidget(m_chips);
    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(6);
    m_input = new QLineEdit(m_loaded);
    m_input->setObjectName(QStringLiteral("tagInput"));
    m_input->setPlaceholderText(QStringLiteral("Ajouter un tag"));
    m_input->setAccessibleName(QStringLiteral("Ajouter un tag"));
    // Stops the typing at the length the tag service's constant allows, so a longer name can't be
    // entered at all.
    m_input->setMaxLength(TagRemoteDatasource::kMaxNameLength);
    inputRow->addWidget(m_input, 1);
    m_add = AppButton::iconButton(AppIconGlyph::Add, QStringLiteral("Ajouter"), m_loaded);
    m_add->setObjectName(QStringLiteral("tagAdd"));
    inputRow->addWidget(m_add);
    loadedColumn->addLayout(inputRow);
    column->addWidget(m_loaded);
    column->addStretch(1);
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The field's limit counts UTF-16 units: a pair cut in two would send half a character.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            // setText emits textChanged again with the shortened text, and that nested call
            // updates the button, hence the return. If one unit was left and an emoji of two was
            // pasted, the half that got in is removed here.
            m_input->setText(text.chopped(1));
            return;
        }
        updateAddButton();
    });
    connect(m_input, &QLineEdit::returnPressed, this, [this] { fireAndForget(addTyped(), QStringLiteral("ajout d'un tag")); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { fireAndForget(addTyped(), QStringLiteral("ajout d'un tag")); });
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &TagChipsEditor::render);
    render();
    fireAndForget(m_cubit.load(m_driveId, m_itemId), QStringLiteral("tags d'un element"));
}

// Points the editor at another item. The same pair of ids returns early, which spares a load and
// keeps what the user is typing; a change of either id counts as another item.
void TagChipsEditor::setItem(const QString& driveId, const QString& itemId)
{
    if (driveId == m_driveId && itemId == m_itemId)
        return;
    // Both ids change before the load, because the chip and input handlers read these members when
    // they run and must name the item on display.
    m_driveId = driveId;
    m_itemId = itemId;
    m_input->clear();
    fireAndForget(m_cubit.load(m_driveId, m_itemId), QStringLiteral("tags d'un element"));
}

// Adds the typed tag to the current item. A name that acceptedName refuses stays in the field for
// correction; an accepted one also stays until add() has finished, and is cleared only then, if
// the editor still exists.
QCoro::Task<> TagChipsEditor::addTyped()
{
    const QString typed = m_input->text();
    if (!ItemTagsCubit::acceptedName(typed))
        co_return;
    QPointer<TagChipsEditor> self(this);
    co_await m_cubit.add(m_driveId, m_itemId, typed);
    if (self)
        m_input->clear();
}

// Depends on both the text and the state, so it is called from the text handler and from render. A
// field with only spaces trims to nothing and leaves the button off, as does a change still in
// progress.
void TagChipsEditor::updateAddButton()
{
    const auto* loaded = m_cubit.as<ItemTagsLoaded>();
    m_add->setEnabled(loaded && !loaded->mutating && !m_input->text().trimmed().isEmpty());
}

void TagChipsEditor::render()
{
    const auto* error = m_cubit.as<ItemTagsError>();
    const auto* loaded = m_cubit.as<ItemTagsLoaded>();
    // Exactly one of the three parts is visible: the error, the loaded content, or the bar when
    // there is neither.
    m_progress->setVisible(!error && !loaded);
    m_error->setVisible(error != nullptr);
    m_loaded->setVisible(loaded != nullptr);
    if (error)
        m_error->setText(FailurePresenter(AppL10n::of(this)).title(error->failure));
    updateAddButton();
    // The old chips may stay as they are here, since the part that contains them was hidden above.
    if (!loaded)
        return;
    // Hidden at once: until deleteLater runs they would still take their place in the
    // wrap, and the new chips would land past its height, out of sight.
    for (QWidget* old : m_chips->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        // Not deleted directly: this render can be running inside the click of a chip's own remove
        // button, which must survive until its handler has returned.
        old->deleteLater();
    }
    for (const FileTag& tag : loaded->tags) {
        // The handler outlives the loop and the state it walks over, so it keeps its own copy of
        // the name.
        const QString name = tag.name;
        auto* chip = new TagChip(name, [this, name] {
            fireAndForget(m_cubit.remove(m_driveId, m_itemId, name), QStringLiteral("retrait d'un tag"));
        }, m_chips);
        // A child created under a parent that is already visible stays hidden until it is shown
        // explicitly.
        chip->show();
    }
    m_chips->updateGeometry();
    // Swapping children doesn't change the wrap's size, so no resize event would come by itself.
    // This one, with equal old and new sizes, makes the wrap handle a resize with the new chips in
    // place. sendEvent delivers it before returning, so an event on the stack is fine.
    QResizeEvent resize(m_chips->size(), m_chips->size());
    QCoreApplication::sendEvent(m_chips, &resize);
}

// Owns the cubit and lends it to the editor by reference, so the cubit is stored before the editor
// is created; the editor connects to it and loads in its own constructor.
ItemTagsTab::ItemTagsTab(std::unique_ptr<ItemTagsCubit> cubit, QString driveId, QString itemId, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("detailsTagsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_editor = new TagChipsEditor(*m_cubit, std::move(driveId), std::move(itemId), this);
    column->addWidget(m_editor);
}

ItemTagsTab::~ItemTagsTab()
{
    // The editor is the receiver, so it is the one to detach. As a child widget it is deleted by
    // the QWidget base, after the m_cubit member has already been freed; for the same reason the
    // editor must not use its cubit while being destroyed.
    disconnect(m_cubit.get(), nullptr, m_editor, nullptr);
    m_cubit->close();
}

// ---- lock

LockSection::LockSection(std::unique_ptr<ItemLockCubit> cubit, QString driveId, QString itemId, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_driveId(std::move(driveId))
    , m_itemId(std::move(itemId))
{
    setObjectName(QStringLiteral("lockSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    column->addWidget(new TextLabel(QStringLiteral("Verrou"), TextLevel::labelMedium, TextTone::muted, this));
    // A widget of its own for the changing part, so that render can empty m_content without
    // touching the heading above it.
    auto* content = new QWidget(this);
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(6);
    column->addWidget(content);
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &LockSection::render);
    render();
    fireAndForget(m_cubit->load(m_driveId, m_itemId), QStringLiteral("verrou d'un element"));
}

LockSection::~LockSection()
{
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

// Rebuilds everything below the heading from the state: an error text, a busy bar, or the status
// with its actions. Nothing may keep a pointer to these widgets, as the next state change replaces
// them.
void LockSection::render()
{
    clearCollaborationLayout(m_content);
    // Given to the new widgets as their parent because the nested row layouts have none until they
    // are added to m_content.
    QWidget* host = m_content->parentWidget();
    if (const auto* error = m_cubit->as<ItemLockError>()) {
        auto* text = new TextLabel(
            FailurePresenter(AppL10n::of(this)).title(error->failure), TextLevel::bodySmall, TextTone::error, host);
        text->setObjectName(QStringLiteral("lockError"));
        text->setWordWrap(true);
        m_content->addWidget(text);
        return;
    }
    const auto* loaded = m_cubit->as<ItemLockLoaded>();
    if (!loaded) {
        m_content->addWidget(thinProgress(host));
        return;
    }
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    const bool locked = loaded->lock.has_value();
    status->addWidget(new IconLabel(locked ? AppIconGlyph::Lock : AppIconGlyph::LockReset, 16,
        locked ? colors.primary : colors.onSurfaceVariant, host));
    // Whose lock it is matters only when there is one, so the missing lock is tested first.
    auto* statusText = new TextLabel(!locked ? QStringLiteral("Non verrouille")
            : loaded->isMine           ? QStringLiteral("Verrouille par vous")
                                       : QStringLiteral("Verrouille par un autre utilisateur"),
        TextLevel::bodySmall, TextTone::standard, host);
    statusText->setObjectName(QStringLiteral("lockStatus"));
    status->addWidget(statusText, 1);
    m_content->addLayout(status);
    // Shown for a lock of another user too, so that one can see when the item becomes free; a lock
    // without an end date gets no line.
    if (locked && loaded->lock->expiresAt) {
        auto* expiry = new TextLabel(QStringLiteral("Expire le ") + collaboration::shortLocalDateTime(*loaded->lock->expiresAt),
            TextLevel::bodySmall, TextTone::muted, host);
        expiry->setObjectName(QStringLiteral("lockExpiry"));
        m_content->addWidget(expiry);
    }
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // Creates one action button. `call` names the cubit method to start, and lock, unlock and
    // extend share its signature, so a single click handler serves all three. Buttons are disabled
    // while a request is running, which keeps a second click from starting another.
    const auto button = [&](const QString& label, AppButtonVariant variant, AppIconGlyph glyph, const QString& name,
                            QCoro::Task<> (ItemLockCubit::*call)(QString, QString)) {
        auto* b = new AppButton(label, variant, host);
        b->setObjectName(name);
        b->setLeadingIcon(glyph);
        b->setSize(AppButtonSize::Small);
        b->setEnabled(!loaded->busy);
        // Captures by value only what is still valid at the click: `loaded` and `actions` belong
        // to this render and may be gone by then.
        connect(b, &QAbstractButton::clicked, this, [this, call] {
            fireAndForget((m_cubit.get()->*call)(m_driveId, m_itemId), QStringLiteral("verrou d'un element"));
        });
        actions->addWidget(b);
    };
    // A free item can be locked, and one's own lock can be released or extended. For a lock held
    // by someone else neither branch applies, and the row holds just the stretch.
    if (!locked) {
        button(QStringLiteral("Verrouiller"), AppButtonVariant::Primary, AppIconGlyph::Lock, QStringLiteral("lockButton"),
            &ItemLockCubit::lock);
    } else if (loaded->isMine) {
        button(QStringLiteral("Deverrouiller"), AppButtonVariant::Secondary, AppIconGlyph::LockReset,
            QStringLiteral("unlockButton"), &ItemLockCubit::unlock);
        button(QStringLiteral("Prolonger"), AppButtonVariant::Secondary, AppIconGlyph::Schedule,
            QStringLiteral("extendLockButton"), &ItemLockCubit::extend);
    }
    actions->addStretch(1);
    m_content->addLayout(actions);
}

} // namespace korvane

#include "moc_item_collaboration_views.cpp"
