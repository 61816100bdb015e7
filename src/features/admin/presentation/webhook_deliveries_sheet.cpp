/*
 * Shows one subscription's delivery log as a dimming layer with a panel at the bottom of the
 * window. User actions go to the cubit, whose stateChanged signal leads back to render, so the
 * view is redrawn from state and not patched by the click handlers; replay is the exception that
 * also reports its outcome in a snackbar. The sheet is a child of the window, follows its size
 * through an event filter and deletes itself once closed. Ways out in this code pass through
 * dismiss, which hands the focus back before closing.
 */
#include "features/admin/presentation/webhook_deliveries_sheet.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"

#include "core/common/fire_and_forget.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/admin/application/webhook_deliveries_cubit.h"
#include "features/admin/data/webhooks_admin_datasource.h"
#include "features/admin/presentation/webhooks_widgets.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "l10n/app_l10n.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <utility>

namespace korvane {

namespace {

// One colour and glyph per delivery status. deliveryRow uses the colour for the icon, the HTTP
// badge and the error text, so the three stay in step.
struct DeliveryLook {
    QColor color;
    AppIconGlyph glyph;
};

// PENDING has no branch of its own: it shares the grey hourglass at the end with any status this
// code doesn't know, so a new server value still gets an icon.
DeliveryLook deliveryLook(const QString& status, const ColorScheme& colors)
{
    if (status == u"DELIVERING")
        return { QColor(0x1e, 0x88, 0xe5), AppIconGlyph::Sync };
    if (status == u"SUCCESS")
        return { QColor(0x2e, 0x7d, 0x32), AppIconGlyph::CheckCircle };
    if (status == u"FAILED")
        return { QColor(0xef, 0x6c, 0x00), AppIconGlyph::WarningAmber };
    if (status == u"GIVEN_UP")
        return { colors.error, AppIconGlyph::ErrorOutline };
    return { colors.outline, AppIconGlyph::HourglassTop };
}

// Only finished attempts qualify. PENDING, DELIVERING and unknown statuses answer false, so their
// rows get no replay button.
bool deliveryReplayable(const QString& status)
{
    return status == u"SUCCESS" || status == u"FAILED" || status == u"GIVEN_UP";
}

} // namespace

// Serves both the filter chips and the rows, so a status reads the same in either place.
QString WebhookDeliveriesSheet::statusLabel(const QString& status, bool french)
{
    if (status == u"PENDING")
        return french ? QStringLiteral("En attente") : QStringLiteral("Pending");
    if (status == u"DELIVERING")
        return french ? QStringLiteral("En cours") : QStringLiteral("Delivering");
    if (status == u"SUCCESS")
        return french ? QStringLiteral("Succès") : QStringLiteral("Success");
    if (status == u"FAILED")
        return french ? QStringLiteral("Échec") : QStringLiteral("Failed");
    if (status == u"GIVEN_UP")
        return french ? QStringLiteral("Abandonné") : QStringLiteral("Given up");
    // An unknown status is shown as received, which keeps the row readable instead of leaving a
    // blank.
    return status;
}

// The sheet is parented to the window of the given widget, not to the widget itself, so it covers
// the whole window. The returned pointer isn't owned by the caller: the sheet is deleted after it
// closes, or together with the window.
WebhookDeliveriesSheet* WebhookDeliveriesSheet::open(
    QWidget* context, WebhooksAdminDatasource& datasource, WebhookSubscription hook)
{
    auto* sheet = new WebhookDeliveriesSheet(context->window(), datasource, std::move(hook));
    // The window's own focus: it holds while a menu that just closed is the active window.
    sheet->m_previousFocus = context->window()->focusWidget();
    sheet->show();
    sheet->raise();
    // Must follow the reading of the previous focus, otherwise the sheet would record itself as
    // the place to return to. With the focus here, Escape reaches keyPressEvent at once.
    sheet->setFocus(Qt::OtherFocusReason);
    return sheet;
}

// Builds the fixed frame once: head, chip strip and a stack of four pages. Chips and rows are left
// empty for render to fill. The cubit is created here and owned by the sheet, while the datasource
// is only borrowed and has to outlive it.
WebhookDeliveriesSheet::WebhookDeliveriesSheet(QWidget* window, WebhooksAdminDatasource& datasource, WebhookSubscription hook)
    : QWidget(window)
    , m_hook(std::move(hook))
    , m_cubit(std::make_unique<WebhookDeliveriesCubit>(datasource))
{
    setObjectName(QStringLiteral("webhookDeliveriesSheet"));
    // Makes close() in dismiss also free the sheet, through a deferred delete. Code that waits
    // across the event loop therefore needs a guard, as replay has.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // Counterpart of closeFocusLayer in dismiss.
    markFocusLayer(this);
    // A child widget isn't told when its parent is resized, so the sheet watches the window's
    // events to keep covering it.
    window->installEventFilter(this);
    const bool french = AppL10n::of(window).isFrench();
    const ColorScheme colors = AppTheme::of(window).colors();

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("webhookDeliveriesPanel"));
    m_panel->setAutoFillBackground(true);
    // The selector matches the object name set above, so the two must change together. It also
    // keeps the background and rounded corners off the labels and buttons inside the panel.
    m_panel->setStyleSheet(QStringLiteral("#webhookDeliveriesPanel { background: %1; border-top-left-radius: 16px;"
                                          " border-top-right-radius: 16px; }")
                               .arg(colors.surfaceContainerLow.name()));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(24, 16, 24, 8);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(m_panel);
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::History, 24, colors.primary));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(webhooksLabel(QStringLiteral("Livraisons — ") + m_hook.name, m_panel,
        [](const AppTheme& theme) { return theme.text().titleMedium; }, "webhookDeliveriesTitle"));
    titles->addWidget(webhooksLabel(m_hook.url, m_panel, webhooksMutedSmall, "webhookDeliveriesUrl"));
    head->addLayout(titles, 1);
    AppIconButton* refresh
        = AppButton::iconButton(AppIconGlyph::Refresh, french ? QStringLiteral("Actualiser") : QStringLiteral("Refresh"), m_panel);
    refresh->setObjectName(QStringLiteral("webhookDeliveriesRefresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] { fireAndForget(m_cubit->refresh(), QStringLiteral("livraisons")); });
    head->addWidget(refresh, 0, Qt::AlignTop);
    AppIconButton* close
        = AppButton::iconButton(AppIconGlyph::Close, french ? QStringLiteral("Fermer") : QStringLiteral("Close"), m_panel);
    close->setObjectName(QStringLiteral("webhookDeliveriesClose"));
    connect(close, &QAbstractButton::clicked, this, &WebhookDeliveriesSheet::dismiss);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    auto* chipScroll = new QScrollArea(m_panel);
    chipScroll->setFrameShape(QFrame::NoFrame);
    // The chip host grows to the strip's width, and chips that don't fit scroll sideways. The
    // fixed height of 44 less the two 4 pixel margins leaves 36 for a chip.
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(44);
    auto* chipHost = new QWidget(chipScroll);
    m_chips = new QHBoxLayout(chipHost);
    m_chips->setContentsMargins(0, 4, 0, 4);
    m_chips->setSpacing(8);
    chipScroll->setWidget(chipHost);
    column->addWidget(chipScroll);
    auto* divider = new QFrame(m_panel);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(colors.outlineVariant.name()));
    column->addWidget(divider);

    auto* bodyHost = new QWidget(m_panel);
    // Pages are added in the order loading, error, empty, list. render selects the list by its
    // index, 3, so a page inserted before it would shift that number.
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("webhookDeliveriesLoading"));
    (new QVBoxLayout(m_loading))->addWidget(new ProgressRing(32, m_loading), 1, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("webhookDeliveriesError"));
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_errorHost);
    m_emptyHost = new QWidget(bodyHost);
    m_emptyHost->setObjectName(QStringLiteral("webhookDeliveriesEmpty"));
    (new QVBoxLayout(m_emptyHost))
        ->addWidget(new EmptyState(AppIconGlyph::History, QStringLiteral("Aucune livraison enregistree"), {}, nullptr, m_emptyHost));
    m_body->addWidget(m_emptyHost);
    auto* scroll = new QScrollArea(bodyHost);
    // Tab goes through the replay buttons, not to an invisible stop around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rows->setObjectName(QStringLiteral("webhookDeliveriesRows"));
    m_rowColumn = new QVBoxLayout(m_rows);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(0);
    scroll->setWidget(m_rows);
    m_body->addWidget(scroll);
    column->addWidget(bodyHost, 1);

    // The first placement has to be made by hand, since the event filter only reacts to later
    // resizes.
    placePanel();
    // Connected before the load starts, so no state change it causes is missed. The direct render
    // call draws the initial state, for which no signal comes.
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &WebhookDeliveriesSheet::render);
    render();
    fireAndForget(m_cubit->load(m_hook.id), QStringLiteral("livraisons"));
}

WebhookDeliveriesSheet::~WebhookDeliveriesSheet()
{
    // Runs while the cubit still exists; the unique_ptr destroys it after this body ends.
    m_cubit->close();
}

void WebhookDeliveriesSheet::dismiss()
{
    // The sheet lives on for a moment after close(), so a second Escape or click could arrive
    // here. The exchange lets the first call through and turns later ones into no-ops, so the
    // focus is given back only once.
    if (std::exchange(m_dismissed, true))
        return;
    // Comes before close() so that the focus is settled while the sheet is still there. The
    // previous focus is a QPointer and reads null if that control was deleted meanwhile; the
    // window is passed along as well.
    closeFocusLayer(this, m_previousFocus, parentWidget());
    close();
}

void WebhookDeliveriesSheet::placePanel()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    // Integer arithmetic, multiplied first. A window 801 high gives 2403 / 4 = 600, and the panel
    // then starts at 201, so it ends exactly at the bottom edge whatever the rounding.
    const int height = window->height() * 3 / 4;
    m_panel->setGeometry(0, window->height() - height, window->width(), height);
}

bool WebhookDeliveriesSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placePanel();
    // The resize is only observed: passing it to the base class leaves the window to handle the
    // event itself.
    return QWidget::eventFilter(watched, event);
}

void WebhookDeliveriesSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at alpha 100 of 255, about 39 percent, darkens the window behind. The panel is a child
    // and paints over it.
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

void WebhookDeliveriesSheet::mousePressEvent(QMouseEvent* event)
{
    // Only a press on the dimmed area closes the sheet. One inside the panel that no control took
    // ends here too, because the base class isn't called and the event stays accepted, so it
    // doesn't travel on to the window.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void WebhookDeliveriesSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // Other keys take the normal route, so Qt's default handling still applies to them.
    QWidget::keyPressEvent(event);
}

// Redraws from the cubit's current state, once from the constructor and then on each change. The
// chips are rebuilt for any state, after which exactly one page of the stack is chosen: error,
// loading, empty or list.
void WebhookDeliveriesSheet::render()
{
    const WebhookDeliveriesState& state = m_cubit->state();
    const auto* loaded = std::get_if<WebhookDeliveriesLoaded>(&state);
    const bool french = AppL10n::of(this).isFrench();
    const ColorScheme colors = AppTheme::of(this).colors();

    // While no list is shown "Tous" reads as chosen, whatever the filter asked.
    const std::optional<QString> shown = loaded ? loaded->status : std::nullopt;
    clearCollaborationLayout(m_chips);
    // The leading empty optional stands for no filter, followed by the known statuses in their own
    // order.
    QList<std::optional<QString>> filters { std::nullopt };
    for (const QString& status : webhookDeliveryStatuses())
        filters.append(status);
    for (const std::optional<QString>& filter : filters) {
        const QString label
            = filter ? statusLabel(*filter, french) : (french ? QStringLiteral("Tous") : QStringLiteral("All"));
        // Two empty optionals compare equal, so the first chip is chosen when no filter is set.
        // With FAILED as the loaded filter, only that chip matches.
        const bool chosen = filter == shown;
        // The chosen filter is filled, the others outlined.
        auto* chip = new AppButton(label, chosen ? AppButtonVariant::Primary : AppButtonVariant::Secondary,
            m_chips->parentWidget());
        chip->setObjectName(QStringLiteral("webhookDeliveriesChip"));
        chip->setProperty("status", filter.value_or(QString()));
        chip->setSize(AppButtonSize::Small);
        chip->setCheckable(true);
        chip->setChecked(chosen);
        // The filter is captured by value because the click comes long after the loop variable is
        // gone.
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            fireAndForget(m_cubit->setStatusFilter(filter), QStringLiteral("livraisons"));
        });
        m_chips->addWidget(chip);
    }
    // Keeps the chips together at the left; added again on each pass because the layout was
    // cleared.
    m_chips->addStretch(1);

    if (const auto* error = std::get_if<WebhookDeliveriesError>(&state)) {
        // Removes the view of an earlier error first, otherwise repeated failures would stack up.
        clearCollaborationLayout(m_errorHost->layout());
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_cubit->refresh(), QStringLiteral("livraisons")); });
        m_errorHost->layout()->addWidget(view);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    // Whatever is neither loaded nor an error counts as loading, including the state before the
    // first request.
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->deliveries.isEmpty()) {
        m_body->setCurrentWidget(m_emptyHost);
        return;
    }
    // Reached only with a list to show. On the early returns above, the old rows stay in place,
    // hidden behind the chosen page, until the next list replaces them.
    clearCollaborationLayout(m_rowColumn);
    for (int i = 0; i < loaded->deliveries.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(m_rows);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(colors.outlineVariant.name()));
            m_rowColumn->addWidget(divider);
        }
        m_rowColumn->addWidget(deliveryRow(loaded->deliveries.at(i), loaded->replaySupported));
    }
    // Page 1 of 3 gets the load-more row and page 3 of 3 doesn't. The row is told whether a
    // further page is already on its way.
    if (loaded->page < loaded->totalPages) {
        m_rowColumn->addWidget(new WebhooksLoadMoreRow(loaded->loadingMore,
            [this] { fireAndForget(m_cubit->loadMore(), QStringLiteral("livraisons")); }, m_rows));
    }
    m_rowColumn->addStretch(1);
    // The scroll area is the fourth page added in the constructor. It is picked by index because
    // m_rows is its content and not itself a page of the stack.
    m_body->setCurrentIndex(3);
}

// Builds one row, parented to m_rows, and leaves adding it to the layout to render. Lines for
// optional values are created only if the value exists, so a row's height varies. The replay
// button needs both server support and a finished status.
QWidget* WebhookDeliveriesSheet::deliveryRow(const WebhookDelivery& delivery, bool replaySupported)
{
    const AppL10n& l10n = AppL10n::of(this);
    const DeliveryLook look = deliveryLook(delivery.status, AppTheme::of(this).colors());
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("webhookDeliveryRow"));
    row->setProperty("deliveryId", delivery.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(14);
    auto* icon = new QLabel(row);
    icon->setPixmap(AppIcon::pixmap(look.glyph, 22, look.color));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    QLabel* title = webhooksLabel(delivery.eventType, row,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withWeight(QFont::DemiBold); }, "webhookDeliveryEvent");
    titleLine->addWidget(title, 1);
    if (delivery.httpStatusCode) {
        auto* badge = new QLabel(QStringLiteral("HTTP ") + QString::number(*delivery.httpStatusCode), row);
        badge->setObjectName(QStringLiteral("webhookDeliveryHttp"));
        badge->setTextFormat(Qt::PlainText);
        QColor tint = look.color;
        tint.setAlphaF(0.15);
        // The alpha of 38 out of 255 is about 15 percent, a pale wash of the status colour behind
        // text in the full colour.
        badge->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,38); border-radius: 6px; padding: 1px 6px;")
                                 .arg(look.color.name())
                                 .arg(tint.red())
                                 .arg(tint.green())
                                 .arg(tint.blue()));
        titleLine->addWidget(badge, 0);
    }
    texts->addLayout(titleLine);
    // Reads as status, attempt and, when it was measured, duration, for example ending in "-
    // 120ms".
    QString first = statusLabel(delivery.status, l10n.isFrench()) + QStringLiteral(" - ")
        + l10n.adminWebhooksDeliveryAttempt(delivery.attemptNumber);
    if (delivery.durationMs)
        first += QStringLiteral(" - ") + QString::number(*delivery.durationMs) + QStringLiteral("ms");
    texts->addWidget(webhooksLabel(first, row, webhooksMutedSmall, "webhookDeliveryStatus"));
    // A delivery not yet attempted has no attempt time, so its creation time stands in.
    texts->addWidget(webhooksLabel(webhookDateText(delivery.attemptedAt.value_or(delivery.createdAt)), row,
        webhooksMutedSmall, "webhookDeliveryDate"));
    if (delivery.nextRetryAt)
        texts->addWidget(webhooksLabel(l10n.adminWebhooksNextRetryAt(webhookDateText(*delivery.nextRetryAt)), row,
            webhooksMutedSmall, "webhookDeliveryNextRetry"));
    if (delivery.errorMessage) {
        const QColor color = look.color;
        QLabel* message = webhooksLabel(*delivery.errorMessage, row,
            [color](const AppTheme& theme) { return theme.text().bodySmall.withColor(color); }, "webhookDeliveryError");
        message->setWordWrap(true);
        // Two text lines plus 2 pixels: with a line spacing of 16 the limit is 34. A longer
        // message is cut off there, so one failure can't fill the panel.
        message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(message);
    }
    line->addLayout(texts, 1);
    if (replaySupported && deliveryReplayable(delivery.status)) {
        AppIconButton* replayButton = AppButton::iconButton(
            AppIconGlyph::Refresh, l10n.isFrench() ? QStringLiteral("Rejouer") : QStringLiteral("Replay"), row);
        replayButton->setObjectName(QStringLiteral("webhookDeliveryReplay"));
        replayButton->setIconColor(AppTheme::of(this).colors().primary);
        // The id is copied into the handler because the delivery reference belongs to a state that
        // may be replaced before the click.
        connect(replayButton, &QAbstractButton::clicked, this,
            [this, id = delivery.id] { fireAndForget(replay(id), QStringLiteral("rejeu")); });
        line->addWidget(replayButton, 0, Qt::AlignTop);
    }
    return row;
}

// Takes the id by value so that the coroutine holds its own copy across the wait. It keeps no
// pointer to the row, since a render in the meantime may have rebuilt the list.
QCoro::Task<> WebhookDeliveriesSheet::replay(QString deliveryId)
{
    QPointer<WebhookDeliveriesSheet> self(this);
    const std::optional<Failure> failure = co_await m_cubit->replay(deliveryId);
    // The user can close the sheet while the request runs. The guard then reads null, and neither
    // members nor the snackbar may be touched.
    if (!self)
        co_return;
    const bool french = AppL10n::of(this).isFrench();
    // No failure means the replay was accepted, not that it has arrived, hence the hint to look at
    // the log. NotFound is treated as a server without replay and gets a plain notice, while other
    // failures are shown as errors.
    if (!failure)
        AppSnackbar::info(this, french ? QStringLiteral("Rejeu programmé — vérifiez le journal.")
                                       : QStringLiteral("Replay scheduled — check the delivery log."));
    else if (failure->kind() == FailureKind::NotFound)
        AppSnackbar::info(this, french ? QStringLiteral("Rejeu non disponible sur ce serveur.")
                                       : QStringLiteral("Replay is not available on this server."));
    else
        showErrorSnackbar(this, *failure);
}

} // namespace korvane

#include "moc_webhook_deliveries_sheet.cpp"
