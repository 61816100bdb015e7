/*
 * Lists webhook subscriptions and runs the actions on them: create, toggle, edit, test, view
 * deliveries, regenerate the secret and delete. A WebhooksCubit owned by the page holds the state,
 * and its stateChanged signal makes render choose between loading, error, empty and list pages,
 * rebuilding the rows each time. Buttons and row menus start coroutines that ask through a dialog
 * where needed, call the holder, and report a failure as a snackbar. Since the page can be
 * destroyed during such a wait, the coroutines hold a QPointer to it and test it before touching
 * the page again.
 */
#include "features/admin/presentation/admin_webhooks_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/outlined_box.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/admin/application/webhooks_cubit.h"
#include "features/admin/presentation/webhook_deliveries_sheet.h"
#include "features/admin/presentation/webhook_form_content.h"
#include "features/admin/presentation/webhooks_widgets.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/security/presentation/secret_clipboard.h"
#include "l10n/app_l10n.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <algorithm>
#include <utility>
#include <QVBoxLayout>
#include <QVariantMap>

namespace korvane {

namespace {

// Swallows Escape on its way to a dialog that only its own button may close.
class KeepOpenOnEscape : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true stops the event before the dialog handles it. Only the Escape key press is
    // taken; other keys and events pass on as usual, so Tab and the buttons keep working.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};


// The dialog hands its result over as a QVariant, so the answer travels as a map. showFormDialog
// reads it back by the same three keys, and a key changed on one side only would yield an empty
// field without an error.
QVariant webhookAnswerVariant(const WebhookFormAnswer& answer)
{
    return QVariantMap { { QStringLiteral("name"), answer.name }, { QStringLiteral("url"), answer.url },
        { QStringLiteral("events"), answer.events } };
}

} // namespace

// Shows the secret and finishes only once the dialog has closed. It works from its arguments and
// uses no page member. The secret is taken by value, so the coroutine keeps its own copy while it
// is suspended.
QCoro::Task<> AdminWebhooksPage::showSecretDialog(QWidget* context, QString secret)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("webhookSecret"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* warning = webhooksLabel(QStringLiteral("Copiez ce secret maintenant — il ne sera plus jamais affiche."),
        content, [](const AppTheme& theme) { return theme.text().bodyMedium.withWeight(QFont::Medium); });
    warning->setWordWrap(true);
    column->addWidget(warning);
    auto* box = new OutlinedBox(content);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    auto* value = new QLabel(secret, box);
    value->setObjectName(QStringLiteral("webhookSecretValue"));
    // QLabel guesses the format by default; plain text makes it show the secret character for
    // character, even if it contains something that looks like markup.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setWordWrap(true);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    value->setFont(mono);
    boxLayout->addWidget(value);
    column->addWidget(box);
    content->setMinimumWidth(380);
    QPointer<QWidget> guard(context);
    // The builder makes the buttons without a parent and returns them to the dialog. It captures
    // the secret by value because the copy button's handler needs it for as long as the dialog is
    // open.
    AppDialog* dialog = AppDialog::open(context, QStringLiteral("Nouveau secret HMAC"), content,
        [secret, guard](AppDialog* dialog) {
            auto* copy = new AppButton(QStringLiteral("Copier"), AppButtonVariant::Secondary);
            copy->setObjectName(QStringLiteral("webhookSecretCopy"));
            copy->setLeadingIcon(AppIconGlyph::Copy);
            // Copying leaves the dialog open, so the user can copy again or select the text by
            // hand before confirming. Using the dialog as context ends the connection with it.
            QObject::connect(copy, &AppButton::clicked, dialog, [secret, dialog] {
                SecretClipboard::copy(secret);
                AppSnackbar::info(dialog, QStringLiteral("Secret copie"));
            });
            auto* saved = new AppButton(QStringLiteral("J'ai sauvegarde"), AppButtonVariant::Primary);
            saved->setObjectName(QStringLiteral("webhookSecretSaved"));
            QObject::connect(saved, &AppButton::clicked, dialog, [dialog] { dialog->done(true); });
            return QList<QWidget*> { copy, saved };
        });
    // A click beside the dialog must not close it either, since a stray click would lose the
    // secret for good.
    dialog->setScrimDismisses(false);
    // Nor does Escape close it: the secret is never shown again.
    dialog->installEventFilter(new KeepOpenOnEscape(dialog));
    // The wait is what matters here, not the value: the result says nothing the caller needs, so
    // it is dropped.
    const std::optional<QVariant> closed = co_await AppDialog::resultOf(dialog);
    Q_UNUSED(closed);
}

// The holder is created from m_deps.datasource, so m_deps must be declared before m_cubit in the
// class. The stack gets its pages in a fixed order, and the first load starts at the very end,
// when everything render touches exists.
AdminWebhooksPage::AdminWebhooksPage(AdminWebhooksPageDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_cubit(std::make_unique<WebhooksCubit>(m_deps.datasource))
{
    setObjectName(QStringLiteral("adminWebhooksPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Webhooks"), bool(m_deps.onBack), this);
    bar->setObjectName(QStringLiteral("webhooksTopBar"));
    if (m_deps.onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [this] { m_deps.onBack(); });
    AppIconButton* refresh = AppButton::iconButton(AppIconGlyph::Refresh, webhooksText(this, "Actualiser", "Refresh"), bar);
    refresh->setObjectName(QStringLiteral("webhooksRefresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] { fireAndForget(m_cubit->load(), QStringLiteral("webhooks")); });
    bar->addAction(refresh);
    root->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("webhooksLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(36, m_loading), 1, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("webhooksError"));
    // render reaches this layout through m_errorHost->layout() and fills it anew for each error.
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_errorHost);
    m_emptyHost = new QWidget(bodyHost);
    m_emptyHost->setObjectName(QStringLiteral("webhooksEmpty"));
    auto* emptyColumn = new QVBoxLayout(m_emptyHost);
    emptyColumn->addWidget(new EmptyState(AppIconGlyph::Link, QStringLiteral("Aucun webhook configure"), {}, nullptr, m_emptyHost));
    m_body->addWidget(m_emptyHost);
    auto* scroll = new QScrollArea(bodyHost);
    // Tab goes through the rows' controls, not to an invisible stop around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rows->setObjectName(QStringLiteral("webhooksRows"));
    m_rowColumn = new QVBoxLayout(m_rows);
    m_rowColumn->setContentsMargins(24, 8, 24, 24);
    m_rowColumn->setSpacing(0);
    scroll->setWidget(m_rows);
    // The scroll area is the fourth page added, after loading, error and empty, which gives it
    // index 3. render selects it by that number, so inserting a page before it means changing the
    // number there too.
    m_body->addWidget(scroll);
    root->addWidget(bodyHost, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 8, 24, 16);
    footer->addStretch(1);
    auto* add = new AppButton(QStringLiteral("Nouveau"), AppButtonVariant::Primary, this);
    add->setObjectName(QStringLiteral("webhooksAdd"));
    add->setLeadingIcon(AppIconGlyph::Add);
    connect(add, &AppButton::clicked, this, [this] { fireAndForget(createHook(), QStringLiteral("création de webhook")); });
    footer->addWidget(add);
    // Kept for restorePlace, which passes it to m_place along with the rows; unlike them, this
    // button survives each render.
    m_add = add;
    root->addLayout(footer);

    // Connected before the load begins, so that its state changes reach render. The direct call
    // covers the state the holder already has.
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &AdminWebhooksPage::render);
    render();
    fireAndForget(m_cubit->load(), QStringLiteral("webhooks"));
}

AdminWebhooksPage::~AdminWebhooksPage()
{
    // Called in the destructor body because m_cubit is still alive here; it is released only after
    // this body has run.
    m_cubit->close();
}

void AdminWebhooksPage::render()
{
    // The list is rebuilt after each change: the keyboard keeps its place in it, on the
    // row now where it stood (the next one after a deletion), rather than falling
    // nowhere as the rows go.
    m_place.keep(this, m_rows, m_rowWidgets);
    const WebhooksState& state = m_cubit->state();
    if (const auto* error = std::get_if<WebhooksError>(&state)) {
        clearCollaborationLayout(m_errorHost->layout());
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_cubit->load(), QStringLiteral("webhooks")); });
        m_errorHost->layout()->addWidget(view);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    const auto* loaded = std::get_if<WebhooksLoaded>(&state);
    // A state that is neither an error nor loaded shows the progress ring.
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->subscriptions.isEmpty()) {
        // The old row widgets stay in the hidden list page until the next list is built, but they
        // no longer count as rows, so restorePlace is given an empty list.
        m_rowWidgets.clear();
        m_body->setCurrentWidget(m_emptyHost);
        restorePlace();
        return;
    }
    // The layout is emptied first and the pointer list right after it, so that m_rowWidgets keeps
    // no pointer to a row that has been removed.
    clearCollaborationLayout(m_rowColumn);
    m_rowWidgets.clear();
    for (int i = 0; i < loaded->subscriptions.size(); ++i) {
        // Dividers go between rows only: three subscriptions give two dividers. They are not added
        // to m_rowWidgets, so an index in that list matches the index of the subscription.
        if (i > 0) {
            auto* divider = new QFrame(m_rows);
            divider->setFrameShape(QFrame::HLine);
            divider->setObjectName(QStringLiteral("webhooksDivider"));
            // The colour is fixed as text when the divider is made; a changed theme shows here
            // only after the next render.
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(this).colors().outlineVariant.name()));
            m_rowColumn->addWidget(divider);
        }
        QWidget* row = hookRow(loaded->subscriptions.at(i));
        m_rowWidgets.append(row);
        m_rowColumn->addWidget(row);
    }
    // With page 1 of 3 the extra row is added; with page 3 of 3 it is not. It also stays out of
    // m_rowWidgets, and it is rebuilt with loadingMore at each render.
    if (loaded->page < loaded->totalPages) {
        m_rowColumn->addWidget(new WebhooksLoadMoreRow(loaded->loadingMore,
            [this] { fireAndForget(m_cubit->loadMore(), QStringLiteral("webhooks")); }, m_rows));
    }
    m_rowColumn->addStretch(1);
    m_body->setCurrentIndex(3);
    restorePlace();
}

// Must run after m_rowWidgets has been refilled or cleared and the right page selected, as it
// works on the new rows.
void AdminWebhooksPage::restorePlace()
{
    m_place.restore(this, m_rows, m_rowWidgets, m_add);
}

// Builds one row as a snapshot of the subscription: nothing in it updates later, and a change
// shows when render replaces the row. The lines for last success, failures and automatic disabling
// appear only when their value is set or above zero, so rows differ in height.
QWidget* AdminWebhooksPage::hookRow(const WebhookSubscription& hook)
{
    const AppL10n& l10n = AppL10n::of(this);
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("webhookRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(14);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("webhookRowIcon"));
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Link, 24, hook.enabled ? QColor(0x2e, 0x7d, 0x32) : QColor(0x9e, 0x9e, 0x9e)));
    // Exposes the enabled flag as a dynamic property, since the pixmap itself carries it only as a
    // colour.
    icon->setProperty("enabledHook", hook.enabled);
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(webhooksLabel(hook.name, row,
        [](const AppTheme& theme) { return theme.text().titleSmall.withWeight(QFont::DemiBold); }, "webhookRowName"));
    texts->addWidget(webhooksLabel(hook.url, row, webhooksMutedSmall, "webhookRowUrl"));
    const qsizetype eventCount = hook.subscribedEvents.size();
    texts->addWidget(webhooksLabel(
        QString::number(eventCount) + QStringLiteral(" events"), row, webhooksMutedSmall, "webhookRowEvents"));
    if (hook.lastSuccessAt)
        texts->addWidget(webhooksLabel(l10n.adminWebhooksLastSuccessAt(webhookDateText(*hook.lastSuccessAt)), row,
            webhooksMutedSmall, "webhookRowLastSuccess"));
    if (hook.consecutiveFailures > 0)
        texts->addWidget(webhooksLabel(l10n.adminWebhooksConsecutiveFailures(hook.consecutiveFailures), row,
            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().error); },
            "webhookRowFailures"));
    // Depends on disabledAt and not on enabled, so a hook that is off without such a date gets the
    // grey icon but no badge.
    if (hook.disabledAt) {
        const ColorScheme colors = AppTheme::of(this).colors();
        QLabel* badge = webhooksLabel(l10n.adminWebhooksAutoDisabledOn(webhookDateText(*hook.disabledAt)), row,
            [](const AppTheme& theme) { return theme.text().labelSmall.withColor(theme.colors().onErrorContainer); },
            "webhookRowAutoDisabled");
        // Maximum keeps the badge from growing wider than its text, so the coloured background
        // does not fill the whole line.
        badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;")
                                 .arg(colors.errorContainer.name()));
        texts->addWidget(badge, 0, Qt::AlignLeft);
    }
    line->addLayout(texts, 1);

    AppIconButton* more = AppButton::iconButton(AppIconGlyph::MoreVertical, QStringLiteral("Actions"), row);
    more->setObjectName(QStringLiteral("webhookRowActions"));
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("webhookRowMenu"));
    // The second string of each pair is the key that onSelected compares with, so it must match a
    // branch there. The first is only the label, which is why both "Activer" and "Désactiver" can
    // share "toggle".
    const QList<QPair<QString, QString>> entries {
        { hook.enabled ? QStringLiteral("Désactiver") : QStringLiteral("Activer"), QStringLiteral("toggle") },
        { webhooksText(this, "Modifier", "Edit"), QStringLiteral("edit") },
        { QStringLiteral("Tester"), QStringLiteral("test") },
        { QStringLiteral("Livraisons"), QStringLiteral("deliveries") },
        { QStringLiteral("Regenerer le secret"), QStringLiteral("regenerate") },
        { QStringLiteral("Supprimer"), QStringLiteral("delete") },
    };
    for (const auto& [label, value] : entries) {
        QAction* action = menu->addAction(label);
        action->setData(value);
        // The hook is captured by value because the state it came from can be replaced while the
        // menu is open. The action then works on the subscription as it was when the row was
        // built.
        connect(action, &QAction::triggered, this,
            [this, hook, value] { fireAndForget(onSelected(hook, value), QStringLiteral("action de webhook")); });
    }
    openMenuOnPress(more, menu);
    line->addWidget(more, 0, Qt::AlignTop);
    return row;
}

void AdminWebhooksPage::showFailure(const Failure& failure)
{
    showErrorSnackbar(this, failure);
}

// Asks for name, address and events, and returns them without sending anything. A given hook
// selects the editing texts and is passed to the form; without one, the texts for a new webhook
// are used. An empty result means there is nothing to send.
QCoro::Task<std::optional<WebhookFormAnswer>> AdminWebhooksPage::showFormDialog(
    QWidget* context, WebhooksCubit& cubit, std::optional<WebhookSubscription> hook)
{
    auto* form = new WebhookFormContent(cubit, hook);
    const bool editing = hook.has_value();
    const QString title = editing ? webhooksText(context, "Modifier le webhook", "Edit webhook")
                                  : webhooksText(context, "Nouveau webhook", "New webhook");
    const QString cancelText = webhooksText(context, "Annuler", "Cancel");
    const QString submitText = editing ? webhooksText(context, "Enregistrer", "Save") : webhooksText(context, "Créer", "Create");
    // Temporaries inside a co_await expression are destroyed twice by this compiler: the
    // builder and the call are bound to named locals first.
    AppDialog::ActionsBuilder actions = [form, cancelText, submitText](AppDialog* dialog) {
            auto* cancel = new AppButton(cancelText, AppButtonVariant::Text);
            cancel->setObjectName(QStringLiteral("webhookFormCancel"));
            QObject::connect(cancel, &AppButton::clicked, dialog, [dialog] { dialog->dismiss(); });
            auto* submit = new AppButton(submitText, AppButtonVariant::Primary);
            submit->setObjectName(QStringLiteral("webhookFormSubmit"));
            // The dialog closes with what was typed before anything is sent: the page
            // sends it, and a refusal comes back there as a snackbar.
            QObject::connect(submit, &AppButton::clicked, dialog, [dialog, form] {
                // An empty answer from submit leaves the dialog open with its content, so the user
                // can correct the form.
                const std::optional<WebhookFormAnswer> answer = form->submit();
                if (answer)
                    dialog->done(webhookAnswerVariant(*answer));
            });
            // Submitting from a field goes through click(), so it takes the same path as the
            // button, including the check of the answer.
            for (AppTextField* field : form->fields())
                QObject::connect(field, &AppTextField::submitted, submit, [submit] { submit->click(); });
            return QList<QWidget*> { cancel, submit };
        };
    QCoro::Task<std::optional<QVariant>> showing = AppDialog::show(context, title, form, std::move(actions));
    const std::optional<QVariant> result = co_await std::move(showing);
    // A dialog that was dismissed has no map to read, so it ends as "no answer" and not as an
    // answer with empty fields.
    if (!result || !result->canConvert<QVariantMap>())
        co_return std::nullopt;
    const QVariantMap answer = result->toMap();
    co_return WebhookFormAnswer { answer.value(QStringLiteral("name")).toString(),
        answer.value(QStringLiteral("url")).toString(), answer.value(QStringLiteral("events")).toStringList() };
}

// Asks first, then creates. The page is checked after each wait: after the dialog because m_cubit
// belongs to the page, and after the request because the snackbar needs it. Success shows no
// message here.
QCoro::Task<> AdminWebhooksPage::createHook()
{
    QPointer<AdminWebhooksPage> self(this);
    QCoro::Task<std::optional<WebhookFormAnswer>> asking = showFormDialog(this, *m_cubit, std::nullopt);
    const std::optional<WebhookFormAnswer> answer = co_await std::move(asking);
    if (!self || !answer)
        co_return;
    QCoro::Task<std::optional<Failure>> creating = m_cubit->create(answer->name, answer->url, answer->events);
    const std::optional<Failure> failure = co_await std::move(creating);
    if (self && failure)
        showFailure(*failure);
}

// Runs the menu entry named by action. Both arguments are taken by value, because render may
// delete the row and its menu while this is suspended. Branches that set failure share the report
// at the end; the others return early. An unknown key matches no branch and does nothing.
QCoro::Task<> AdminWebhooksPage::onSelected(WebhookSubscription hook, QString action)
{
    QPointer<AdminWebhooksPage> self(this);
    std::optional<Failure> failure;
    if (action == u"toggle") {
        failure = co_await m_cubit->toggle(hook);
    } else if (action == u"edit") {
        QCoro::Task<std::optional<WebhookFormAnswer>> asking = showFormDialog(this, *m_cubit, hook);
        const std::optional<WebhookFormAnswer> answer = co_await std::move(asking);
        if (!self || !answer)
            co_return;
        QCoro::Task<std::optional<Failure>> updating
            = m_cubit->updateSubscription(hook, answer->name, answer->url, answer->events);
        failure = co_await std::move(updating);
    } else if (action == u"test") {
        // The window is looked up before the wait, as this->window() could no longer be called
        // once the page is gone.
        QPointer<QWidget> window(this->window());
        failure = co_await m_cubit->sendTest(hook.id);
        // Shown even when the page has gone meanwhile, as long as its window is there.
        if (!failure && window)
            AppSnackbar::info(self ? static_cast<QWidget*>(self.data()) : window.data(), QStringLiteral("Test envoyé"));
    } else if (action == u"deliveries") {
        WebhookDeliveriesSheet::open(this, m_deps.datasource, hook);
        co_return;
    } else if (action == u"regenerate") {
        // Reports its own failure, so this branch returns without reaching the shared report
        // below.
        co_await confirmAndRegenerate(hook);
        co_return;
    } else if (action == u"delete") {
        const QString message = QStringLiteral("Le webhook « ") + hook.name + QStringLiteral(" » (") + hook.url
            + QStringLiteral(") sera definitivement supprime. Action irreversible.");
        QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(
            this, QStringLiteral("Supprimer ce webhook ?"), message, QStringLiteral("Supprimer"));
        const std::optional<bool> confirmed = co_await std::move(asking);
        // Covers both ways of not agreeing: an empty optional and an explicit false each compare
        // unequal to true, so only a clear confirmation deletes.
        if (!self || confirmed != true)
            co_return;
        failure = co_await m_cubit->deleteSubscription(hook.id);
    }
    // The page may have gone during the last request; its failure is then dropped, as there is no
    // page to show it on.
    if (self && failure)
        showFailure(*failure);
}

// Warns that the current secret stops working at once, asks for the new one only after a
// confirmation, and then waits until the user has closed the dialog that shows it. A failure is
// reported here and not by the caller.
QCoro::Task<> AdminWebhooksPage::confirmAndRegenerate(WebhookSubscription hook)
{
    QPointer<AdminWebhooksPage> self(this);
    const QString message = QStringLiteral("L'ancien secret de « ") + hook.name
            + QStringLiteral(" » sera invalide immediatement. Les receveurs utilisant l'ancien secret ne pourront plus "
                             "verifier la signature des prochains evenements. Le nouveau secret ne sera affiche qu'une "
                             "seule fois.");
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(
        this, QStringLiteral("Regenerer le secret HMAC ?"), message, QStringLiteral("Regenerer"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!self || confirmed != true)
        co_return;
    WebhookSecretResult result = co_await m_cubit->regenerateSecret(hook.id);
    if (!self)
        co_return;
    if (result.secret) {
        // exchange takes the secret out and leaves result.secret empty, so result does not hold on
        // to it while the dialog stays open.
        const QString secret = std::exchange(result.secret, std::nullopt).value();
        QCoro::Task<> showing = showSecretDialog(this, secret);
        co_await std::move(showing);
    } else if (result.failure) {
        showFailure(*result.failure);
    }
}

} // namespace korvane

#include "moc_admin_webhooks_page.cpp"
