/*
 * Shows the state of the E2eeKeysCubit as one widget in a stack, with a busy overlay and the
 * new-key button floating above it. Each stateChanged runs render(), which swaps the content
 * through setContent() when needed and then places the floating widgets again. User actions go the
 * other way: reload(), generate() and revoke() start work on the cubit, and its result comes back
 * as a new state. The two dialog coroutines can outlast this widget, so they check a lifetime
 * watch before they touch it again.
 */
#include "features/e2ee/presentation/e2ee_keys_body.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "error_views/app_error_state_view.h"
#include "features/e2ee/application/e2ee_keys_cubit.h"
#include "features/e2ee/presentation/e2ee_busy_overlay.h"
#include "features/e2ee/presentation/e2ee_key_dialogs.h"
#include "features/e2ee/presentation/e2ee_key_list.h"
#include "features/e2ee/presentation/e2ee_preview_notice.h"
#include "features/e2ee/presentation/e2ee_top_bar.h"

#include <QEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kE2eeFloatingMargin = 16;

QWidget* e2eeCentredSpinner()
{
    // The stack stretches its current widget over the whole area, so the ring sits in a plain
    // widget whose layout keeps it centred.
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("keysSpinner"));
    auto* layout = new QVBoxLayout(area);
    layout->addWidget(new ProgressRing(36, area), 0, Qt::AlignCenter);
    return area;
}

} // namespace

E2eeKeysBody::E2eeKeysBody(std::unique_ptr<E2eeKeysCubit> cubit, std::function<void()> goBack, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("keysScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* topBar = new E2eeTopBar(QStringLiteral("Clés E2EE"), std::move(goBack), this);
    auto* refresh = new AppIconButton(AppIconGlyph::Refresh, 22);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setButtonSize(40);
    refresh->setToolTip(QStringLiteral("Rafraîchir"));
    refresh->setAccessibleName(QStringLiteral("Rafraîchir"));
    connect(refresh, &QAbstractButton::clicked, this, &E2eeKeysBody::reload);
    topBar->addAction(refresh);
    column->addWidget(topBar);
    column->addWidget(new E2eePreviewNotice(this));

    m_area = new QWidget(this);
    m_stack = new QStackedLayout(m_area);
    m_stack->setObjectName(QStringLiteral("keysContent"));
    column->addWidget(m_area, 1);
    // The overlay and the button are children of the area but stay out of the stack, so no layout
    // sizes them; placeFloating() does.
    m_overlay = new E2eeBusyOverlay(m_area);
    m_overlay->hide();
    m_newKey = new AppButton(QStringLiteral("Nouvelle clé"), AppButtonVariant::Primary, m_area);
    m_newKey->setObjectName(QStringLiteral("newKeyButton"));
    m_newKey->setLeadingIcon(AppIconGlyph::Add);
    m_newKey->setSize(AppButtonSize::Large);
    connect(m_newKey, &AppButton::clicked, this,
        [this] { fireAndForget(generate(), QStringLiteral("creation d'une cle E2EE")); });
    // Installed only once the overlay and the button exist, because a resize of the area leads
    // straight to placeFloating(), which uses both.
    m_area->installEventFilter(this);

    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &E2eeKeysBody::render);
    // The first render gives the stack a content from the cubit's present state; what load()
    // changes afterwards arrives through the connection above.
    render();
    reload();
}

E2eeKeysBody::~E2eeKeysBody()
{
    // With the connection cut first, nothing the cubit emits while it closes can reach render() on
    // a widget being torn down.
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

void E2eeKeysBody::reload()
{
    fireAndForget(m_cubit->load(), QStringLiteral("liste des cles E2EE"));
}

void E2eeKeysBody::render()
{
    const E2eeKeysState& state = m_cubit->state();
    const auto* loaded = std::get_if<E2eeKeysLoaded>(&state);
    // Three cases replace the content: an error, a list that differs from the one shown, and any
    // state that is neither loaded nor an error. A loaded state with the same keys matches none of
    // them.
    if (const auto* error = std::get_if<E2eeKeysError>(&state)) {
        auto* view = new AppErrorStateView(error->failure);
        view->setObjectName(QStringLiteral("keysError"));
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this, &E2eeKeysBody::reload);
        setContent(view);
        // Forgetting the keys makes the next loaded list count as a change even if it is the same
        // one. If keys A and B were shown before the error and load again after it, they would
        // otherwise compare equal and the error view would stay. An empty optional also differs
        // from an empty list, so the empty state gets built.
        m_shownKeys.reset();
    } else if (loaded && m_shownKeys != loaded->keys) {
        // Only a change of the list rebuilds it; busy alone keeps the rows and the scroll.
        if (loaded->keys.isEmpty()) {
            auto* empty = new EmptyState(AppIconGlyph::Key, QStringLiteral("Aucune cle declaree"),
                QStringLiteral("Generez votre premiere paire X25519 pour recevoir des fichiers chiffres."));
            empty->setObjectName(QStringLiteral("keysEmpty"));
            setContent(empty);
        } else {
            auto* scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("keysScroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* list = new E2eeKeyList(loaded->keys);
            connect(list, &E2eeKeyList::revokeRequested, this, [this](const QString& fingerprint) {
                fireAndForget(revoke(fingerprint), QStringLiteral("revocation d'une cle E2EE"));
            });
            scroll->setWidget(list);
            setContent(scroll);
        }
        m_shownKeys = loaded->keys;
    } else if (!loaded) {
        setContent(e2eeCentredSpinner());
        m_shownKeys.reset();
    }
    // Only a loaded state can be busy; during the first load the spinner is the content and the
    // overlay stays hidden.
    const bool busy = loaded && loaded->busy;
    m_overlay->setVisible(busy);
    // Disabled while a key is being made or revoked, so a second press makes no second key.
    m_newKey->setEnabled(!busy && !std::holds_alternative<E2eeKeysLoading>(state));
    placeFloating();
}

void E2eeKeysBody::setContent(QWidget* content)
{
    // The old content may be the error view whose retry is running this very call.
    if (m_content) {
        m_stack->removeWidget(m_content);
        // Leaving the layout does not end its life as a child of the area, so it is hidden to keep
        // it from showing until the deferred deletion.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
}

void E2eeKeysBody::placeFloating()
{
    m_overlay->setGeometry(m_area->rect());
    const QSize size = m_newKey->sizeHint();
    // Anchors the button to the bottom right corner: in an area of 800 by 600, a button of 160 by
    // 48 goes to x = 800 - 160 - 16 = 624 and y = 600 - 48 - 16 = 536.
    m_newKey->setGeometry(m_area->width() - size.width() - kE2eeFloatingMargin,
        m_area->height() - size.height() - kE2eeFloatingMargin, size.width(), size.height());
    // New content may be stacked above older siblings, so both are raised after each render, the
    // button last so that it ends above the overlay.
    m_overlay->raise();
    m_newKey->raise();
}

bool E2eeKeysBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        placeFloating();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> E2eeKeysBody::generate()
{
    // Taken before the wait: the widget may be destroyed while the dialog is open, and then no
    // member may be used after the co_await.
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    QWidget* context = this;
    const std::optional<QString> label = co_await askNewKeyLabel(context);
    if (!label || !alive)
        co_return;
    // No value means the dialog was cancelled, while an empty text is a confirmed key without a
    // label, handed to the cubit as nullopt.
    std::optional<QString> given;
    if (!label->isEmpty())
        given = *label;
    fireAndForget(m_cubit->generateAndRegister(std::move(given)), QStringLiteral("creation d'une cle E2EE"));
}

// The fingerprint is taken by value so that the coroutine holds its own copy while the dialog is
// open, even if the list that sent it is rebuilt.
QCoro::Task<> E2eeKeysBody::revoke(QString fingerprint)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    QWidget* context = this;
    const bool confirmed = co_await confirmKeyRevocation(context);
    if (!confirmed || !alive)
        co_return;
    fireAndForget(m_cubit->revoke(std::move(fingerprint)), QStringLiteral("revocation d'une cle E2EE"));
}

} // namespace korvane

#include "moc_e2ee_keys_body.cpp"
