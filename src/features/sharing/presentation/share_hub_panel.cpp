/*
 * Draws the body of the share dialog and turns its clicks into calls on the share controller.
 * Typing feeds the recipient search; a chosen result or typed address is staged in the controller,
 * and one button shares with the whole batch at once. A state change in the search or the item's
 * shares comes back as stateChanged, and the areas it touches are emptied and rebuilt from the
 * current state. The staged list has no signal the panel listens to, so code that changes it must
 * call refreshStaged() itself, and refreshSuggestions() too, since staged people are left out of
 * the results. Actions that wait are coroutines, which check that the panel still exists before
 * they touch it again.
 */
#include "features/sharing/presentation/share_hub_panel.h"

#include "core/common/file_name_bytes.h"
#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/chip_wrap.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_spec.h"
#include "design_system/toast/toast_view.h"
#include "error_views/app_error_state_view.h"
#include "features/sharing/application/item_shares_cubit.h"
#include "features/sharing/application/recipient_search_cubit.h"
#include "features/sharing/application/share_hub_controller.h"
#include "features/sharing/domain/share_principal_rules.h"
#include "features/sharing/presentation/access_list_components.h"
#include "features/sharing/presentation/external_invite_dialog.h"
#include "features/sharing/presentation/recipient_components.h"
#include "features/sharing/presentation/share_edit_sheet.h"
#include "features/sharing/presentation/share_texts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <chrono>

namespace korvane {

namespace {

// One staged recipient, with a cross to take it out. The chip changes nothing by itself: the
// callback unstages the recipient and the panel then rebuilds its chips.
class StagedChip : public QWidget {
public:
    StagedChip(const StagedRecipient& recipient, std::function<void()> remove, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("stagedChip"));
        setAccessibleName(displayName(recipient.displayName));
        const ColorScheme colors = AppTheme::of(this).colors();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 4, 4);
        row->setSpacing(6);
        const bool collective = SharePrincipalTypeMapping::isCollective(recipient.type);
        row->addWidget(new IconLabel(collective ? AppIconGlyph::Group : AppIconGlyph::Person, 16,
            colors.onSurfaceVariant, this));
        const QString shown = displayName(recipient.displayName);
        auto* name = new TextLabel(shown, TextLevel::bodySmall, TextTone::standard, this);
        name->setMaximumWidth(220);
        // The text is cut to the same 220 pixels that cap the label, so a long name ends in an
        // ellipsis instead of being clipped; the tooltip is made from the uncut name.
        name->setText(QFontMetrics(name->font()).elidedText(shown, Qt::ElideRight, 220));
        name->setToolTip(displayNameWrapping(recipient.displayName));
        row->addWidget(name);
        auto* close = new AppIconButton(AppIconGlyph::Close, 14, this);
        close->setObjectName(QStringLiteral("chipRemove"));
        close->setToolTip(QStringLiteral("Retirer"));
        close->setButtonSize(24);
        // The callback ends up discarding this very chip while the click is still being delivered,
        // which works only because refreshStaged() uses deleteLater() and not delete.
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
        // A one-pixel pen is centred on its path, so the path is pulled in by half a pixel. In a
        // chip 100 wide it runs from 0.5 to 99.5 and the stroke fills 0 to 1 and 99 to 100;
        // without the inset, half of the line would fall outside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, colors.surfaceContainerHigh);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
    }
};

// A row that acts when pressed: the search's error row and the typed address.
class PressableRow : public QWidget {
public:
    PressableRow(std::function<void()> pressed, QWidget* parent)
        : QWidget(parent)
        , m_pressed(std::move(pressed))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The row acts on release and only if the pointer is still over it, so dragging away before
    // letting go cancels the press. Other mouse buttons do nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_pressed();
    }

private:
    std::function<void()> m_pressed;
};

TextLabel* shareSectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, TextLevel::labelSmall, TextTone::muted, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Empties a layout for a rebuild. takeAt() hands the item to the caller, hence the delete. The
// widget is hidden at once because deleteLater() waits for the event loop, and it must wait: a
// rebuild can be started by a click on one of these very widgets. Nested layouts are not searched
// for widgets, so anything added to such a layout must be a single widget holding its own row.
void clearShareLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// The search and shares holders are used in place, not copied, and must outlive the panel. The
// areas are created before the signals are connected and the first refreshes run, because the
// refresh methods use their widgets and layouts without null checks.
ShareHubPanel::ShareHubPanel(ShareHubController& controller, RecipientSearchCubit& search, const Clock& clock,
    std::optional<LinkAutoFocus> linkFocus, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_shares(controller.shares())
    , m_search(search)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("shareHubPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(8);
    column->addWidget(buildAddRow());
    auto* invite = new AppButton(QStringLiteral("Inviter un partenaire externe"), AppButtonVariant::Text, this);
    invite->setObjectName(QStringLiteral("inviteExternalButton"));
    invite->setLeadingIcon(AppIconGlyph::Mail);
    connect(invite, &QAbstractButton::clicked, this,
        [this] { fireAndForget(inviteExternal(), QStringLiteral("invitation externe")); });
    column->addWidget(invite, 0, Qt::AlignLeft);
    m_suggestions = new QWidget(this);
    m_suggestions->setObjectName(QStringLiteral("suggestionsArea"));
    m_suggestionsLayout = new QVBoxLayout(m_suggestions);
    m_suggestionsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_suggestions);
    column->addWidget(buildStagedBlock());
    column->addSpacing(24);
    column->addWidget(shareSectionLabel(QStringLiteral("Personnes ayant accès"), this));
    m_access = new QWidget(this);
    m_access->setObjectName(QStringLiteral("accessList"));
    m_accessLayout = new QVBoxLayout(m_access);
    m_accessLayout->setContentsMargins(0, 0, 0, 0);
    m_accessLayout->setSpacing(0);
    column->addWidget(m_access);
    column->addSpacing(24);
    column->addWidget(buildGeneralAccess(linkFocus));
    column->addStretch(1);

    connect(&m_search, &StateHolderBase::stateChanged, this, &ShareHubPanel::refreshSuggestions);
    // A change in the shares touches three areas: the access list itself, the suggestions, which
    // leave out people who already have access, and the staged block, whose button shows loading
    // while a change is running.
    connect(&m_shares, &StateHolderBase::stateChanged, this, [this] {
        refreshAccess();
        refreshSuggestions();
        refreshStaged();
    });
    // The signals report only later changes, so the state the holders are already in has to be
    // drawn by hand once.
    refreshSuggestions();
    refreshStaged();
    refreshAccess();
}

QWidget* ShareHubPanel::buildAddRow()
{
    auto* host = new QWidget(this);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_searchField = new AppTextField(AppTextFieldVariant::Search, host);
    m_searchField->setObjectName(QStringLiteral("recipientSearchField"));
    m_searchField->setHint(QStringLiteral("Nom, e-mail ou groupe…"));
    connect(m_searchField, &AppTextField::textChanged, this, &ShareHubPanel::onSearchTextChanged);
    // Enter goes straight to staging the typed address, whatever the search is showing; text the
    // controller does not accept simply stays in the field.
    connect(m_searchField, &AppTextField::submitted, this, [this] { stageTypedEmail(); });
    row->addWidget(m_searchField, 1);
    m_rolePill = new QPushButton(host);
    m_rolePill->setObjectName(QStringLiteral("defaultRolePill"));
    m_rolePill->setToolTip(QStringLiteral("Rôle par défaut"));
    m_rolePill->setFixedHeight(44);
    m_rolePill->setCursor(Qt::PointingHandCursor);
    connect(m_rolePill, &QPushButton::clicked, this, [this] {
        // popup() returns at once and the choice arrives later through a plain callback, which Qt
        // does not disconnect when the panel goes. The QPointer turns a late choice into a no-op.
        QPointer<ShareHubPanel> self(this);
        QMenu* menu = buildShareRoleMenu(m_rolePill, m_defaultRole, [self](SharePreset preset) {
            if (self)
                self->setDefaultRole(preset);
        });
        // The point is the pill's bottom left corner, (0, 44) in its own coordinates, so the menu
        // opens just below it.
        menu->popup(m_rolePill->mapToGlobal(QPoint(0, m_rolePill->height())));
    });
    row->addWidget(m_rolePill);
    // Setting the current role again gives the new pill its icon and text, so it can only come
    // after the pill exists.
    setDefaultRole(m_defaultRole);
    return host;
}

// Keeps the stored role and the pill's look in step, so the role should be changed through here
// only. It covers the whole batch: shareStaged() reads it when the share starts, so a change made
// after people were staged still applies to them.
void ShareHubPanel::setDefaultRole(SharePreset preset)
{
    m_defaultRole = preset;
    const ColorScheme colors = AppTheme::of(this).colors();
    m_rolePill->setIcon(AppIcon::icon(shareRoleGlyph(preset), 16, colors.onSurfaceVariant));
    m_rolePill->setText(SharePresetMapping::label(preset) + QStringLiteral("  ▾"));
    // The accessible name leaves out the arrow that the visible text carries.
    m_rolePill->setAccessibleName(SharePresetMapping::label(preset));
}

// Built once and then only shown, hidden and refilled by refreshStaged(). The message and the
// download box therefore keep their content while recipients are added or removed.
QWidget* ShareHubPanel::buildStagedBlock()
{
    m_staged = new QWidget(this);
    m_staged->setObjectName(QStringLiteral("stagedBlock"));
    auto* column = new QVBoxLayout(m_staged);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    m_stagedBar = new StagedRecipientsBar(m_staged);
    // The bar only asks for the toggle. The flag lives in the panel, and the refresh passes it to
    // the bar and to the chips together, so the two cannot disagree.
    connect(m_stagedBar, &StagedRecipientsBar::toggleRequested, this, [this] {
        m_chipsShown = !m_chipsShown;
        refreshStaged();
    });
    column->addWidget(m_stagedBar);
    m_chips = new ChipWrap(8, m_staged);
    m_chips->setObjectName(QStringLiteral("stagedChips"));
    column->addWidget(m_chips);
    m_callout = new ExternalSecurityCallout(m_staged);
    column->addWidget(m_callout);

    const ColorScheme colors = AppTheme::of(this).colors();
    auto* banRow = new QHBoxLayout;
    banRow->setSpacing(8);
    m_downloadBan = new QCheckBox(m_staged);
    m_downloadBan->setObjectName(QStringLiteral("downloadBanCheck"));
    // The box has no text of its own, its caption being a separate paragraph beside it, so
    // assistive tools get the words from here.
    m_downloadBan->setAccessibleName(QStringLiteral("Interdire le téléchargement et la copie"));
    banRow->addWidget(m_downloadBan, 0, Qt::AlignTop);
    banRow->addWidget(new IconLabel(AppIconGlyph::Download, 18, colors.onSurfaceVariant, m_staged), 0, Qt::AlignTop);
    auto* banTexts = new QVBoxLayout;
    banTexts->setSpacing(0);
    banTexts->addWidget(TextLabel::paragraph(QStringLiteral("Interdire le téléchargement et la copie"),
        TextLevel::bodyMedium, TextTone::standard, m_staged));
    banTexts->addWidget(TextLabel::paragraph(QStringLiteral("Les destinataires peuvent consulter mais pas télécharger."),
        TextLevel::bodySmall, TextTone::muted, m_staged));
    banRow->addLayout(banTexts, 1);
    column->addLayout(banRow);

    m_message = new AppTextField(AppTextFieldVariant::Multiline, m_staged);
    m_message->setObjectName(QStringLiteral("shareMessageField"));
    m_message->setHint(QStringLiteral("Ajouter un message au partage… (facultatif)"));
    column->addWidget(m_message);

    auto* noticeRow = new QHBoxLayout;
    noticeRow->setSpacing(8);
    noticeRow->addWidget(new IconLabel(AppIconGlyph::Mail, 16, colors.onSurfaceVariant, m_staged), 0, Qt::AlignTop);
    // Left empty here because the wording depends on how many recipients and groups are staged;
    // refreshStaged() fills it in, as it does the share button's label.
    m_notice = TextLabel::paragraph(QString(), TextLevel::bodySmall, TextTone::muted, m_staged);
    m_notice->setObjectName(QStringLiteral("emailNotice"));
    noticeRow->addWidget(m_notice, 1);
    column->addLayout(noticeRow);

    m_shareButton = new AppButton(QString(), AppButtonVariant::Primary, m_staged);
    m_shareButton->setObjectName(QStringLiteral("shareButton"));
    m_shareButton->setLeadingIcon(AppIconGlyph::Share);
    connect(m_shareButton, &QAbstractButton::clicked, this, [this] {
        // The loading look follows any running change to the shares, a role change in the list
        // included, so a batch cannot be started from here on top of it.
        if (!m_shareButton->isLoading())
            fireAndForget(shareStaged(), QStringLiteral("partage"));
    });
    column->addWidget(m_shareButton, 0, Qt::AlignRight);
    return m_staged;
}

QWidget* ShareHubPanel::buildGeneralAccess(std::optional<LinkAutoFocus> linkFocus)
{
    m_generalAccess = new QWidget(this);
    m_generalAccess->setObjectName(QStringLiteral("generalAccessBlock"));
    auto* column = new QVBoxLayout(m_generalAccess);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Without a public link service the block is still created and returned, but hidden and empty,
    // so the caller can add it to the column without a special case.
    if (!m_controller.hasPublicLink()) {
        m_generalAccess->setVisible(false);
        return m_generalAccess;
    }
    column->addWidget(shareSectionLabel(QStringLiteral("Accès général"), m_generalAccess));
    column->addWidget(new LinkAccessSection(m_controller, linkFocus, m_generalAccess));
    return m_generalAccess;
}

// The refresh is called here besides the one on stateChanged because the suggestions also depend
// on the text itself: the tile that invites a typed address has to follow each keystroke even when
// the search stays in the same state.
void ShareHubPanel::onSearchTextChanged(const QString& text)
{
    m_search.query(text);
    refreshSuggestions();
}

// Emptying the field would normally emit textChanged and send an empty query. The blocker prevents
// that, and the search is cleared explicitly instead. The final refresh does not rely on clear()
// causing a state change.
void ShareHubPanel::resetSearch()
{
    const QSignalBlocker quiet(m_searchField);
    m_searchField->setText(QString());
    m_search.clear();
    refreshSuggestions();
}

// Serves both Enter in the field and the invite tile. When the controller refuses the address, the
// text is left in place so that it can be corrected.
void ShareHubPanel::stageTypedEmail()
{
    if (!m_controller.stageTypedEmail(m_searchField->text().trimmed()))
        return;
    resetSearch();
    refreshStaged();
}

// Draws at most one thing for the current search state: progress, an error row, a list, a note or
// an invite tile. Any other state leaves the area empty.
void ShareHubPanel::refreshSuggestions()
{
    clearShareLayout(m_suggestionsLayout);
    const RecipientSearchState& state = m_search.state();
    const ColorScheme colors = AppTheme::of(this).colors();
    if (std::holds_alternative<RecipientSearchLoading>(state)) {
        auto* row = new QWidget(m_suggestions);
        row->setObjectName(QStringLiteral("searchLoading"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->addWidget(new ProgressRing(16, row));
        layout->addWidget(new TextLabel(QStringLiteral("Recherche…"), TextLevel::bodySmall, TextTone::muted, row), 1);
        m_suggestionsLayout->addWidget(row);
    } else if (std::holds_alternative<RecipientSearchError>(state)) {
        QPointer<ShareHubPanel> self(this);
        auto* row = new PressableRow(
            [self] {
                if (self)
                    fireAndForget(self->m_search.retry(), QStringLiteral("recherche de destinataires"));
            },
            m_suggestions);
        row->setObjectName(QStringLiteral("searchErrorRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->addWidget(new IconLabel(AppIconGlyph::ErrorOutline, 16, colors.error, row));
        layout->addWidget(
            new TextLabel(QStringLiteral("Recherche indisponible — réessayer"), TextLevel::bodySmall, TextTone::error, row),
            1);
        m_suggestionsLayout->addWidget(row);
    } else if (const auto* loaded = std::get_if<RecipientSearchLoaded>(&state)) {
        // Only shares active at this moment count, so a person whose share is no longer active can
        // be found and added again. While the shares are not loaded the set stays empty and only
        // staged people are filtered out; the refresh on their arrival corrects the list.
        QSet<QString> holders;
        if (const auto* shares = m_shares.as<ItemSharesLoaded>()) {
            for (const Share& share : shares->shares) {
                if (!share.isActive(m_clock.nowUtc()))
                    continue;
                for (const ShareRecipientInfo& recipient : share.recipients)
                    holders.insert(recipient.principalId);
            }
        }
        QList<Recipient> shown;
        for (const Recipient& recipient : loaded->recipients) {
            // With five results, two of whom have access and one of whom is staged, the list shows
            // the remaining two.
            if (!holders.contains(recipient.id) && !m_controller.isStaged(recipient.id))
                shown.append(recipient);
        }
        // A result list that was empty from the start shows nothing. This has to come before the
        // next test, which would otherwise claim that all results already have access when there
        // were none.
        if (loaded->recipients.isEmpty())
            return;
        if (shown.isEmpty()) {
            auto* all = new TextLabel(
                QStringLiteral("Tous les résultats ont déjà accès."), TextLevel::bodySmall, TextTone::muted, m_suggestions);
            all->setObjectName(QStringLiteral("allHaveAccess"));
            m_suggestionsLayout->addWidget(all);
            return;
        }
        auto* list = new RecipientSuggestionsList(m_suggestions);
        // The list gets a state made from the filtered recipients, not the search's own, which
        // still holds those left out.
        list->setState(RecipientSearchLoaded { shown });
        connect(list, &RecipientSuggestionsList::recipientChosen, this, [this](const Recipient& recipient) {
            // The keys go back to the search for the next name before the list that took
            // them with the click goes: left to the window's chain, they would land further
            // down and scroll the search out of view.
            m_searchField->setFocus(Qt::OtherFocusReason);
            m_controller.stageRecipient(recipient);
            resetSearch();
            refreshStaged();
        });
        m_suggestionsLayout->addWidget(list);
    } else if (std::holds_alternative<RecipientSearchEmpty>(state)) {
        // The invite tile appears only when the search found nobody and the text reads as an
        // e-mail address; otherwise the area stays empty. The same trimming is applied again when
        // the address is staged.
        const QString typed = m_searchField->text().trimmed();
        if (!isShareEmail(typed))
            return;
        auto* tile = new AppListTile(QStringLiteral("Inviter ") + typed, AppListTileVariant::Standard, m_suggestions);
        tile->setSubtitle(QStringLiteral("Invité externe"));
        tile->setLeadingIcon(AppIconGlyph::Mail);
        tile->setInteractive(true);
        tile->setObjectName(QStringLiteral("inviteTypedEmail"));
        connect(tile, &AppListTile::clicked, this, [this] { stageTypedEmail(); });
        m_suggestionsLayout->addWidget(tile);
    }
}

// Redraws the whole block from the controller's staged list. It has to run after each change to
// that list and also when the shares change, since the button's loading state comes from them.
void ShareHubPanel::refreshStaged()
{
    const QList<StagedRecipient>& staged = m_controller.staged();
    if (staged.isEmpty()) {
        // Folding the chips away here means the next batch starts with them closed, even if the
        // last recipient was removed while they were open.
        m_chipsShown = false;
        m_staged->hide();
        return;
    }
    QList<FacepileEntry> entries;
    int collective = 0;
    bool external = false;
    for (const StagedRecipient& recipient : staged) {
        const bool group = SharePrincipalTypeMapping::isCollective(recipient.type);
        // Groups are counted apart because the e-mail notice takes both numbers. Two people and
        // one group give three entries, a collective count of 1 and a button reading "Partager
        // (3)".
        collective += group ? 1 : 0;
        external = external || recipient.type == SharePrincipalType::externalEmail;
        entries.append({ displayName(recipient.displayName), group });
    }
    m_stagedBar->setEntries(entries, m_chipsShown);
    // children() can also hold objects that are not widgets, such as a layout, which the cast
    // skips. Deleting directly would change this list during the loop and could destroy the chip
    // whose cross was just clicked.
    for (QObject* child : m_chips->children()) {
        if (auto* chip = qobject_cast<QWidget*>(child)) {
            chip->hide();
            chip->deleteLater();
        }
    }
    if (m_chipsShown) {
        for (const StagedRecipient& recipient : staged) {
            // The id is copied because the loop's reference points into the controller's list,
            // which the callback itself later changes.
            const QString id = recipient.id;
            auto* chip = new StagedChip(
                recipient,
                [this, id] {
                    m_controller.unstage(id);
                    refreshStaged();
                    // A removed recipient may belong to the results on screen and has to be
                    // offered again.
                    refreshSuggestions();
                },
                m_chips);
            // A child created under a parent that is already visible stays hidden until it is
            // shown explicitly.
            chip->show();
        }
    }
    m_chips->setVisible(m_chipsShown);
    // The number of chips decides the height needed, so the surrounding layout is told to ask for
    // the size again.
    m_chips->updateGeometry();
    m_callout->setVisible(external);
    m_notice->setText(share_texts::emailNotice(int(staged.size()), collective));
    m_shareButton->setLabel(QStringLiteral("Partager (%1)").arg(staged.size()));
    const auto* loaded = m_shares.as<ItemSharesLoaded>();
    // While the shares are loading or in error there is no running change to speak of, so the
    // button is not set to loading.
    m_shareButton->setLoading(loaded && loaded->mutating);
    m_staged->show();
}

// Rebuilds the list from the shares' state: an error with a retry, a progress ring for any other
// state that is not loaded, or one row for each share that can be shown.
void ShareHubPanel::refreshAccess()
{
    clearShareLayout(m_accessLayout);
    const ItemSharesState& state = m_shares.state();
    if (const auto* error = std::get_if<ItemSharesError>(&state)) {
        auto* view = new AppErrorStateView(error->failure, m_access);
        view->setObjectName(QStringLiteral("accessError"));
        view->setRetryOffered(true);
        view->setMinimumHeight(220);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_controller.reloadShares(), QStringLiteral("partages")); });
        m_accessLayout->addWidget(view);
        return;
    }
    const auto* loaded = std::get_if<ItemSharesLoaded>(&state);
    if (!loaded) {
        auto* ring = new ProgressRing(20, m_access);
        ring->setObjectName(QStringLiteral("accessLoading"));
        m_accessLayout->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    // One instant is used for the whole pass, so all rows are judged against the same time.
    const QDateTime now = m_clock.nowUtc();
    int rows = 0;
    for (const Share& share : loaded->shares) {
        if (!share.isActive(now) || !share.hasResolvableRecipient())
            continue;
        m_accessLayout->addWidget(buildAccessRow(share, loaded->mutating));
        ++rows;
    }
    // The count is of rows drawn, not of shares loaded. Three shares of which two are inactive and
    // one has no resolvable recipient give zero rows, and the empty note appears.
    if (rows == 0) {
        auto* none = new TextLabel(QStringLiteral("Personne n'a encore accès."), TextLevel::bodySmall, TextTone::muted, m_access);
        none->setObjectName(QStringLiteral("accessEmpty"));
        m_accessLayout->addWidget(none);
    }
}

// Busy is the shares' mutating flag: the controls are disabled while a change runs, so a second
// one cannot be started from the list. The rows are not re-enabled later but replaced, on the next
// state change.
QWidget* ShareHubPanel::buildAccessRow(const Share& share, bool busy)
{
    auto* role = new ShareRoleSelector(SharePresetMapping::ofPermission(share.permission));
    role->setEnabled(!busy);
    QPointer<ShareHubPanel> self(this);
    // The handlers keep their own copy of the share, because the list it was read from may be
    // replaced before the click comes.
    connect(role, &ShareRoleSelector::roleChosen, this, [this, share](SharePreset preset) {
        fireAndForget(m_controller.changeRole(share, preset), QStringLiteral("changement de rôle"));
    });
    auto* tune = new AppIconButton(AppIconGlyph::Tune, 18);
    tune->setObjectName(QStringLiteral("shareSettingsButton"));
    tune->setToolTip(QStringLiteral("Paramètres du partage"));
    tune->setAccessibleName(QStringLiteral("Paramètres du partage"));
    tune->setEnabled(!busy);
    connect(tune, &QAbstractButton::clicked, this,
        [this, share] { fireAndForget(editShare(share), QStringLiteral("paramètres du partage")); });
    auto* more = new AppIconButton(AppIconGlyph::MoreVertical, 18);
    more->setObjectName(QStringLiteral("shareMoreButton"));
    more->setToolTip(QStringLiteral("Plus d'actions"));
    more->setAccessibleName(QStringLiteral("Plus d'actions"));
    more->setEnabled(!busy);
    connect(more, &QAbstractButton::clicked, this, [this, share, more] { showMoreActions(share, more); });
    const bool collective = SharePrincipalTypeMapping::isCollective(share.principalType());
    auto* tile = new AccessMemberTile(
        share_texts::accessName(share), share_texts::accessSubtitle(share), { role, tune, more }, collective, m_access);
    // The buttons carry the same object names in each row, so the id is what tells one row from
    // another.
    tile->setProperty("shareId", share.id);
    return tile;
}

void ShareHubPanel::showMoreActions(const Share& share, QWidget* anchor)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("shareMoreMenu"));
    // Each press builds a new menu, which therefore has to free itself on closing. As a child of
    // the button it also goes if the row is rebuilt while the menu is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool collective = SharePrincipalTypeMapping::isCollective(share.principalType());
    QAction* remove
        = menu->addAction(AppIcon::icon(AppIconGlyph::Close, 16, colors.onSurfaceVariant), QStringLiteral("Retirer l'accès"));
    QAction* block = menu->addAction(AppIcon::icon(AppIconGlyph::Block, 16, colors.onSurfaceVariant),
        collective ? QStringLiteral("Bloquer ce groupe") : QStringLiteral("Bloquer cette personne"));
    // The panel is the receiver and the share is copied, so the confirmation that follows needs
    // neither the menu nor the row, both of which may be gone by then.
    connect(remove, &QAction::triggered, this,
        [this, share] { fireAndForget(confirmRemoval(share), QStringLiteral("retrait d'un accès")); });
    connect(block, &QAction::triggered, this,
        [this, share] { fireAndForget(confirmBlock(share), QStringLiteral("blocage d'un accès")); });
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Sends the batch with one role, one download setting and one note. Full success clears the
// message and folds the chips; on any other outcome the message stays, so the user can try again
// without retyping it.
QCoro::Task<> ShareHubPanel::shareStaged()
{
    // The dialog may be closed while the request is running, and the coroutine still resumes. The
    // watch is taken before the wait and tested right after it; past that point no member may be
    // used if the panel is gone.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QString text = m_message->text().trimmed();
    // A message of spaces alone counts as no message: after trimming it is empty and is sent as an
    // absent note.
    const std::optional<QString> note = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    ShareHubController& controller = m_controller;
    // This is a copy of the batch as it was sent. The failure message is built from it, whatever
    // the controller's own list has become after the call.
    const QList<StagedRecipient> before = controller.staged();
    QCoro::Task<bool> sharing = controller.share(m_defaultRole, m_downloadBan->isChecked(), note);
    const bool shared = co_await std::move(sharing);
    if (!alive)
        co_return;
    if (shared) {
        m_message->setText(QString());
        m_chipsShown = false;
        AppSnackbar::info(this, QStringLiteral("Accès partagé."));
    } else if (!controller.lastBatchFailures().isEmpty()) {
        // The previous warning is taken down first, so that a repeated attempt does not leave two
        // lists of failures on screen at once.
        if (m_partialFailure)
            KorvaToast::of(this)->dismiss(m_partialFailure);
        m_partialFailure = KorvaToast::show(this,
            ToastSpec { share_texts::partialFailureMessage(controller.lastBatchFailures(), before),
                ToastSeverity::Warning, std::chrono::milliseconds(8000) });
    }
    // Runs after success and failure alike: the share may have changed the staged list, which the
    // panel is not told about, and the suggestions are filtered by that list.
    refreshStaged();
    refreshSuggestions();
}

QCoro::Task<> ShareHubPanel::inviteExternal()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    ShareHubController& controller = m_controller;
    QCoro::Task<std::optional<bool>> inviting = ExternalInviteDialog::show(this, controller);
    const std::optional<bool> sent = co_await std::move(inviting);
    // An absent answer and false both end here; only true goes on to reload the shares, so that
    // the list catches up with the invitation.
    if (!alive || sent != true)
        co_return;
    QCoro::Task<> reloading = controller.reloadShares();
    co_await std::move(reloading);
}

// The share is taken by value so that it lives in the coroutine. The row and the handler that
// started the edit may be destroyed while the sheet is open, and a reference to their copy would
// dangle.
QCoro::Task<> ShareHubPanel::editShare(Share share)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    ShareHubController& controller = m_controller;
    QCoro::Task<std::optional<ShareEditResult>> editing = ShareEditSheet::show(this, share, m_clock);
    const std::optional<ShareEditResult> result = co_await std::move(editing);
    // Without a result nothing is saved. After the save there is no second check because nothing
    // of the panel is used any more; the list follows through stateChanged.
    if (!alive || !result)
        co_return;
    QCoro::Task<> saving = controller.editShare(share, result->disableDownload, result->expiresAt, result->note);
    co_await std::move(saving);
}

QCoro::Task<> ShareHubPanel::confirmRemoval(Share share)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    ShareHubController& controller = m_controller;
    const QString message = QStringLiteral("Retirer l'accès de « ") + quotedName(share.principalName()) + QStringLiteral(" » ?");
    QCoro::Task<std::optional<bool>> asking
        = AppDialog::destructiveConfirm(this, QStringLiteral("Retirer l'accès"), message, QStringLiteral("Retirer"));
    const std::optional<bool> answer = co_await std::move(asking);
    // Only an explicit yes removes the access; an absent answer is treated like a no. As in
    // editShare(), the share is held by value across the wait.
    if (!alive || answer != true)
        co_return;
    QCoro::Task<> removing = controller.revoke(share);
    co_await std::move(removing);
}

// Unlike a removal, which revokes this one share, blocking calls denyPrincipal(), and the question
// says that inherited access is refused as well.
QCoro::Task<> ShareHubPanel::confirmBlock(Share share)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    ShareHubController& controller = m_controller;
    const bool collective = SharePrincipalTypeMapping::isCollective(share.principalType());
    const QString title = collective ? QStringLiteral("Bloquer ce groupe") : QStringLiteral("Bloquer cette personne");
    // The wording depends on the kind of principal: for a group it speaks of the members and of a
    // parent folder, for a person it also names groups as a source of inherited access.
    const QString message = collective
        ? QStringLiteral("Bloquer « ") + quotedName(share.principalName())
            + QStringLiteral(" » : l'accès sera refusé à ses membres, même s'ils l'héritent d'un dossier parent.")
        : QStringLiteral("Bloquer « ") + quotedName(share.principalName())
            + QStringLiteral(" » : son accès sera refusé même s'il l'hérite d'un groupe ou d'un dossier parent.");
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(this, title, message, QStringLiteral("Bloquer"));
    const std::optional<bool> answer = co_await std::move(asking);
    if (!alive || answer != true)
        co_return;
    QCoro::Task<> blocking = controller.denyPrincipal(share);
    co_await std::move(blocking);
}

} // namespace korvane

#include "moc_share_hub_panel.cpp"
