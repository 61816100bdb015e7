/*
 * Builds the card that hands an item to another user and drives it from two state objects: the
 * search, which feeds the suggestion list, and the transfer, which holds the chosen person, the
 * tick, the failure and whether a send is running. User input goes to these objects, and their
 * change signals come back to refreshSuggestions() and refresh(), which update the widgets from
 * the state and place the card again. show() opens the dialog and waits for its result: submit()
 * ends it with true, the cancel button with false.
 */
#include "features/sharing/presentation/transfer_ownership_dialog.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "core/common/state_holder.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/application/ownership_transfer.h"
#include "features/sharing/application/recipient_search_cubit.h"
#include "features/sharing/application/search_debounce_timer.h"
#include "features/sharing/presentation/recipient_components.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

class OwnerTile : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme colors = AppTheme::of(this).colors();
        QPainterPath shape;
        // The path sits half a pixel inside so that the 1 px pen covers whole pixels and is not
        // clipped: on a tile 100 px wide it runs from 0.5 to 99.5, and the stroke from 0 to 100.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
    }
};

QString ownershipWarning(const QString& itemName)
{
    return QStringLiteral("Tu vas transférer la propriété de \"") + quotedName(itemName)
        + QStringLiteral("\" à un autre utilisateur. Cette action est DÉFINITIVE et IRRÉVERSIBLE : tu perdras les "
                         "droits ADMIN sur cet élément et tu ne pourras pas annuler le transfert toi-même (seul le "
                         "nouveau propriétaire le pourra).");
}

} // namespace

// Builds all the widgets before connecting the two state objects, since the refresh methods use
// nearly every widget member without a null check. A missing makeDebounce passes a null timer to
// the search.
TransferOwnershipDialog::TransferOwnershipDialog(TransferOwnershipServices services, QString driveId, QString itemId,
    const QString& itemName, QWidget* context)
    : ShareOverlay(context)
    , m_search(std::make_unique<RecipientSearchCubit>(
          services.shares, services.clock, services.makeDebounce ? services.makeDebounce() : nullptr))
    , m_transfer(std::make_unique<OwnershipTransfer>(
          services.shares, services.permissions, std::move(driveId), std::move(itemId)))
{
    setObjectName(QStringLiteral("transferOwnershipDialog"));
    setScrimDismisses(false);
    auto* outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 20, 0, 16);
    outer->setSpacing(12);
    auto* title = new TextLabel(QStringLiteral("Transférer la propriété"), TextLevel::titleLarge, TextTone::standard, card());
    title->setObjectName(QStringLiteral("transferOwnershipTitle"));
    title->setContentsMargins(24, 0, 24, 0);
    outer->addWidget(title);

    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so its paragraphs wrap to the card and only vertical
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Has no parent yet: setWidget() below gives it to the scroll area, which then owns it.
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(12);
    auto* warning = TextLabel::paragraph(ownershipWarning(itemName), TextLevel::bodyMedium, TextTone::muted, m_body);
    warning->setObjectName(QStringLiteral("transferOwnershipWarning"));
    column->addWidget(warning);

    m_searchBlock = new QWidget(m_body);
    auto* searchColumn = new QVBoxLayout(m_searchBlock);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(6);
    m_searchField = new AppTextField(AppTextFieldVariant::Text, m_searchBlock);
    m_searchField->setObjectName(QStringLiteral("ownerSearchField"));
    m_searchField->setPrefixIcon(AppIconGlyph::Search);
    m_searchField->setLabel(QStringLiteral("Nouveau propriétaire"));
    m_searchField->setHint(QStringLiteral("Rechercher par nom ou e-mail…"));
    m_searchField->setHelpText(QStringLiteral("Choisissez la personne dans les suggestions. Vérifiez le nom et "
                                              "l'e-mail : le transfert est sans retour possible."));
    connect(m_searchField, &AppTextField::textChanged, this, [this](const QString& text) { m_search->query(text); });
    searchColumn->addWidget(m_searchField);
    m_suggestions = new RecipientSuggestionsList(m_searchBlock);
    m_suggestions->setObjectName(QStringLiteral("ownerSuggestions"));
    connect(m_suggestions, &RecipientSuggestionsList::recipientChosen, this, [this](const Recipient& recipient) {
        {
            // Emptying the field would otherwise emit textChanged and start a query for an empty
            // text. The search is reset by clear() instead, and the field is already empty if the
            // search block comes back. The inner scope lets the signals through again before the
            // rest runs.
            const QSignalBlocker quiet(m_searchField);
            m_searchField->setText(QString());
        }
        m_search->clear();
        m_transfer->select(recipient);
    });
    searchColumn->addWidget(m_suggestions);
    column->addWidget(m_searchBlock);

    m_selectedTile = new OwnerTile(m_body);
    m_selectedTile->setObjectName(QStringLiteral("ownerSelectedTile"));
    auto* tileRow = new QHBoxLayout(m_selectedTile);
    tileRow->setContentsMargins(12, 8, 8, 8);
    tileRow->setSpacing(12);
    // The fixed 28 px holder keeps the row's layout steady while refresh() replaces the avatar
    // inside it.
    m_selectedAvatarHost = new QWidget(m_selectedTile);
    m_selectedAvatarHost->setFixedSize(28, 28);
    new QHBoxLayout(m_selectedAvatarHost);
    m_selectedAvatarHost->layout()->setContentsMargins(0, 0, 0, 0);
    tileRow->addWidget(m_selectedAvatarHost);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    m_selectedName = new TextLabel(QString(), TextLevel::bodyMedium, TextTone::standard, m_selectedTile);
    m_selectedName->setObjectName(QStringLiteral("ownerSelectedName"));
    m_selectedEmail = new TextLabel(QString(), TextLevel::bodySmall, TextTone::muted, m_selectedTile);
    m_selectedEmail->setObjectName(QStringLiteral("ownerSelectedEmail"));
    names->addWidget(m_selectedName);
    names->addWidget(m_selectedEmail);
    tileRow->addLayout(names, 1);
    m_dropSelection = new AppIconButton(AppIconGlyph::Close, 18, m_selectedTile);
    m_dropSelection->setObjectName(QStringLiteral("ownerDropSelection"));
    m_dropSelection->setToolTip(QStringLiteral("Changer de destinataire"));
    m_dropSelection->setAccessibleName(QStringLiteral("Changer de destinataire"));
    connect(m_dropSelection, &QAbstractButton::clicked, this, [this] {
        // The field is in the block that refresh() hides while a person is selected, so the
        // selection goes first and the focus moves after.
        m_transfer->dropSelection();
        m_searchField->editor()->setFocus(Qt::OtherFocusReason);
    });
    tileRow->addWidget(m_dropSelection);
    column->addWidget(m_selectedTile);

    // The box's own text would not wrap; a paragraph beside it does, and a press on it
    // ticks the box as its text would.
    auto* acknowledgeRow = new QHBoxLayout;
    acknowledgeRow->setSpacing(8);
    m_acknowledge = new QCheckBox(m_body);
    m_acknowledge->setObjectName(QStringLiteral("ownerAcknowledge"));
    const QString acknowledgement
        = QStringLiteral("Je comprends que ce transfert est definitif et que je perdrai mes droits sur cet element.");
    // The box has no text of its own, so assistive tools get the sentence from here.
    m_acknowledge->setAccessibleName(acknowledgement);
    connect(m_acknowledge, &QCheckBox::toggled, this, [this](bool on) { m_transfer->setAcknowledged(on); });
    acknowledgeRow->addWidget(m_acknowledge, 0, Qt::AlignTop);
    m_acknowledgeText = TextLabel::paragraph(acknowledgement, TextLevel::bodySmall, TextTone::standard, m_body);
    m_acknowledgeText->setObjectName(QStringLiteral("ownerAcknowledgeText"));
    QFont small = m_acknowledgeText->font();
    small.setPixelSize(13);
    m_acknowledgeText->setFont(small);
    m_acknowledgeText->setCursor(Qt::PointingHandCursor);
    // Sends the paragraph's mouse events through eventFilter(), which ticks the box.
    m_acknowledgeText->installEventFilter(this);
    acknowledgeRow->addWidget(m_acknowledgeText, 1);
    column->addLayout(acknowledgeRow);

    m_error = TextLabel::paragraph(QString(), TextLevel::bodySmall, TextTone::error, m_body);
    m_error->setObjectName(QStringLiteral("ownerError"));
    column->addWidget(m_error);
    // The card can be taller than its content needs, because of its 300 px minimum; the stretch
    // takes the spare height and keeps the content at the top.
    column->addStretch(1);
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(24, 0, 24, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text, card());
    m_cancel->setObjectName(QStringLiteral("ownerCancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { finish(QVariant(false)); });
    m_submit = new AppButton(QStringLiteral("Transferer"), AppButtonVariant::Primary, card());
    m_submit->setObjectName(QStringLiteral("ownerSubmit"));
    // submit() is a coroutine and a click handler cannot wait for it, so it is started and left to
    // run.
    connect(m_submit, &QAbstractButton::clicked, this,
        [this] { fireAndForget(submit(), QStringLiteral("transfert de propriete")); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_submit);
    outer->addLayout(actions);

    connect(m_search.get(), &StateHolderBase::stateChanged, this, &TransferOwnershipDialog::refreshSuggestions);
    connect(m_transfer.get(), &OwnershipTransfer::changed, this, &TransferOwnershipDialog::refresh);
    // No signal announces the initial states, so both refreshes run once by hand.
    refreshSuggestions();
    refresh();
}

// Closes the search while the widgets still exist: the two state objects are destroyed after this
// body, and the child widgets later, by the base class.
TransferOwnershipDialog::~TransferOwnershipDialog()
{
    m_search->close();
}

// The width is the content's 420 px plus two 24 px margins, or less in a narrow window: 468 in a
// window 1000 px wide, 368 in one of 400, and never under 280. The height follows the body but
// stays within the window: a body of 250 in a window 800 px high wants 380 and gets it, while a
// window 320 px high gives 272, because the window's limit wins over the 300 px minimum.
QSize TransferOwnershipDialog::cardSize(const QSize& window) const
{
    const int width = std::min(kContentWidth + 48, std::max(window.width() - 32, 280));
    const int bodyWidth = width - 48;
    // Wrapped paragraphs grow taller as the width shrinks, so the size hint alone serves only for
    // a layout without that dependency.
    const int body = m_body->hasHeightForWidth() ? m_body->heightForWidth(bodyWidth) : m_body->sizeHint().height();
    // Title, actions and margins around the scrolling body.
    const int wanted = body + 130;
    return { width, std::min(std::max(window.height() - 48, 240), std::max(wanted, 300)) };
}

// Releasing the mouse on the paragraph toggles the box, whose toggled signal then updates the
// transfer just as a click on the box does. While a send runs the box is disabled, and the event
// goes on to the base class.
bool TransferOwnershipDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_acknowledgeText && event->type() == QEvent::MouseButtonRelease && m_acknowledge->isEnabled()) {
        m_acknowledge->toggle();
        return true;
    }
    return ShareOverlay::eventFilter(watched, event);
}

void TransferOwnershipDialog::refreshSuggestions()
{
    // The list gets what ownershipCandidates() makes of the search state, not the state itself.
    m_suggestions->setState(ownershipCandidates(m_search->state()));
    // The card grows with the suggestions, up to the window.
    placeCard();
}

// Brings every widget in line with the transfer's state. It reads all of it each time, so it can
// run after any change and in any order.
void TransferOwnershipDialog::refresh()
{
    const std::optional<Recipient>& selected = m_transfer->selected();
    const bool submitting = m_transfer->submitting();
    // The search block and the selected tile replace each other: exactly one is shown.
    m_searchBlock->setVisible(!selected);
    m_searchField->setEnabled(!submitting);
    m_selectedTile->setVisible(selected.has_value());
    if (selected) {
        // Someone without a display name is shown by e-mail on the name line, and the avatar gets
        // the same text.
        const QString name = selected->displayName.isEmpty() ? selected->email : selected->displayName;
        m_selectedName->setText(displayName(name));
        m_selectedEmail->setText(selected->email);
        m_selectedEmail->setVisible(!selected->email.isEmpty());
        QLayout* host = m_selectedAvatarHost->layout();
        // takeAt() hands the layout item to the caller and leaves its widget alone, so both are
        // deleted here; otherwise old avatars would pile up at each refresh.
        while (QLayoutItem* item = host->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        host->addWidget(new RecipientAvatar(name, selected->avatarUrl, 14, m_selectedAvatarHost));
    }
    m_dropSelection->setEnabled(!submitting);
    {
        // Without the blocker, setChecked() would emit toggled and send the value straight back to
        // setAcknowledged().
        const QSignalBlocker quiet(m_acknowledge);
        m_acknowledge->setChecked(m_transfer->acknowledged());
    }
    m_acknowledge->setEnabled(!submitting);
    const std::optional<Failure>& failure = m_transfer->failure();
    // Without a failure the label is only hidden; its old text is replaced when the next failure
    // arrives.
    m_error->setVisible(failure.has_value());
    if (failure)
        m_error->setText(FailurePresenter(AppL10n::of(this)).title(*failure));
    // During a send the field, the close button of the tile, the box and this button are all
    // disabled, so neither the person nor the tick can be changed from here.
    m_cancel->setEnabled(!submitting);
    m_submit->setEnabled(m_transfer->canSubmit());
    m_submit->setLoading(submitting);
    // Blocks shown or hidden above change the body's height, so the card is placed last.
    placeCard();
}

QCoro::Task<> TransferOwnershipDialog::submit()
{
    // The dialog may be destroyed while the send is awaited. The guarded pointer is null then, and
    // finish() is not called on a dead object.
    QPointer<TransferOwnershipDialog> self(this);
    OwnershipTransfer* transfer = m_transfer.get();
    QCoro::Task<bool> sending = transfer->submit();
    const bool transferred = co_await std::move(sending);
    // When the transfer did not go through, the dialog stays open for another try or a cancel.
    if (self && transferred)
        self->finish(QVariant(true));
}

// The arguments are taken by value because a coroutine outlives the caller's expression: its frame
// keeps these copies while it is suspended.
QCoro::Task<bool> TransferOwnershipDialog::show(
    QWidget* context, TransferOwnershipServices services, QString driveId, QString itemId, QString itemName)
{
    auto* dialog = new TransferOwnershipDialog(std::move(services), driveId, itemId, itemName, context);
    dialog->open();
    dialog->m_searchField->editor()->setFocus(Qt::OtherFocusReason);
    QCoro::Task<std::optional<QVariant>> waiting = ShareOverlay::resultOf(dialog);
    const std::optional<QVariant> answer = co_await std::move(waiting);
    // A dialog closed without an answer gives an empty optional, which counts as false.
    co_return answer && answer->toBool();
}

} // namespace korvane

#include "moc_transfer_ownership_dialog.cpp"
