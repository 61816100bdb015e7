/*
 * Asks for an editing session as soon as the page is built and lets the session cubit's state
 * choose what the body shows: a spinner, an error with a retry, or a note on where the editor
 * runs. Reaching the ready state also launches the editor, and the launch object answers through
 * signals that redraw the page or raise a snackbar. Over a window, the page is an unmanaged child
 * that follows the window's size through an event filter. Leaving hides it, restores the focus and
 * schedules its deletion.
 */
#include "features/docs/presentation/docs_editor_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/icon_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "features/docs/application/docs_editor_launch.h"
#include "features/docs/application/docs_session_cubit.h"
#include "features/docs/data/docs_remote_datasource.h"
#include "features/shell/presentation/rail_auto_hide_scope.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {

const QString kReopenLabel = QStringLiteral("Rouvrir l'editeur");
const QString kInWindowText = QStringLiteral(
    "L'editeur est ouvert dans une fenetre dediee. Le document sera rafraichi automatiquement a sa fermeture.");
const QString kInBrowserText = QStringLiteral(
    "L'editeur s'est ouvert dans votre navigateur. Revenez ici une fois l'edition terminee pour rafraichir le fichier.");
const QString kBrowserFailedText = QStringLiteral("Impossible d'ouvrir l'editeur dans le navigateur");
constexpr int kDocsReadyMaxWidth = 480;
constexpr int kDocsReadyMargin = 24;
constexpr int kDocsEngineIconSize = 72;

// An unknown engine, or a value outside the enum, falls past the switch to the neutral icon. An
// engine added later needs a case here and in docsEngineName.
AppIconGlyph docsEngineGlyph(DocsEngineType engine)
{
    switch (engine) {
    case DocsEngineType::onlyoffice:
        return AppIconGlyph::Document;
    case DocsEngineType::collabora:
        return AppIconGlyph::Group;
    case DocsEngineType::unknown:
        break;
    }
    return AppIconGlyph::InfoOutline;
}

QString docsEngineName(DocsEngineType engine)
{
    switch (engine) {
    case DocsEngineType::onlyoffice:
        return QStringLiteral("OnlyOffice");
    case DocsEngineType::collabora:
        return QStringLiteral("Collabora");
    case DocsEngineType::unknown:
        break;
    }
    return QStringLiteral("inconnu");
}

// Item names and failure texts come from outside, and a QLabel left to detect the format would
// render markup in them. As plain text, a name that holds tags is shown as typed.
QLabel* docsPlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The services must carry non-null sessions and windows, since both are dereferenced here without
// a check; the rail may be null. The cubit is built from m_services because the parameter has been
// moved from by then, so m_services must stay declared before m_cubit.
DocsEditorPage::DocsEditorPage(DocsEditorServices services, DriveItem item, DocsAccessLevel level, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_item(std::move(item))
    , m_level(level)
    , m_cubit(std::make_unique<DocsSessionCubit>(*m_services.sessions))
{
    setObjectName(QStringLiteral("docsEditorPage"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);

    const QString driveId = m_item.driveId;
    std::function<void(const QString&)> refresh = m_services.refreshDrive;
    m_launch = new DocsEditorLaunch(
        DocsEditorLaunchServices { *m_services.windows, m_services.openInBrowser,
            [refresh, driveId] {
                if (refresh)
                    refresh(driveId);
            } },
        QStringLiteral("Korvane — ") + m_item.name, this);
    connect(m_launch, &DocsEditorLaunch::inWindowChanged, this, &DocsEditorPage::render);
    connect(m_launch, &DocsEditorLaunch::browserOpenFailed, this,
        [this] { AppSnackbar::error(this, kBrowserFailedText); });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Each return to the application is passed on, whatever state the page is in; it is the
        // cue that the user may be back from the browser.
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                m_launch->applicationResumed();
        });
    }

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    auto* bodyHost = new QWidget(content);
    m_body = new QStackedLayout(bodyHost);
    m_loadingView = new QWidget(bodyHost);
    m_loadingView->setObjectName(QStringLiteral("docsEditorLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loadingView);
    loadingColumn->addWidget(new ProgressRing(40, m_loadingView), 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingView);
    m_readyView = buildReadyView();
    m_body->addWidget(m_readyView);
    column->addWidget(bodyHost, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    if (m_services.rail)
        root->addWidget(new RailAutoHideScope(*m_services.rail, content, this));
    else
        root->addWidget(content);

    // Connected before requestSession below, so that even a state set at once is seen. Every
    // change that leaves the cubit ready launches the editor, so a session obtained by a retry
    // opens it without another click.
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, [this] {
        render();
        if (m_cubit->is<DocsSessionReady>())
            launchEditor();
    });
    render();
    requestSession();
}

DocsEditorPage::~DocsEditorPage()
{
    // Cut first, because a state emitted by close() would otherwise run render() on a page being
    // torn down. The cubit itself is freed after this body, when its unique_ptr goes.
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

DocsEditorPage* DocsEditorPage::open(QWidget* context, DocsEditorServices services, DriveItem item, DocsAccessLevel level)
{
    // Without a context the page has no parent and becomes a top-level window of its own; no
    // filter is installed and no placement is done.
    QWidget* window = context ? context->window() : nullptr;
    auto* page = new DocsEditorPage(std::move(services), std::move(item), level, window);
    // Read before setFocus() below moves the focus into the page; leave() gives it back.
    page->m_previousFocus = window ? window->focusWidget() : nullptr;
    if (window) {
        window->installEventFilter(page);
        page->refreshPlacement();
    }
    page->show();
    page->raise();
    page->setFocus();
    return page;
}

QString DocsEditorPage::titleFor(const QString& name, DocsAccessLevel level)
{
    return (level == DocsAccessLevel::edit ? QStringLiteral("Edition : ") : QStringLiteral("Consultation : ")) + name;
}

// Serves both the first request and the retry button, with the same item and level. It returns
// without waiting: the outcome arrives through the cubit's stateChanged.
void DocsEditorPage::requestSession()
{
    fireAndForget(m_cubit->open(m_item.id, m_level), QStringLiteral("session d'edition"));
}

void DocsEditorPage::leave()
{
    // Deletion waits for the event loop, so a second click can still arrive; the flag keeps
    // closed() from being emitted twice.
    if (m_closing)
        return;
    m_closing = true;
    // Hiding a widget that holds the focus makes Qt pass it to another one, so the restore below
    // has to come after.
    hide();
    // Back where the page was opened from, as it was (a search hit, a row).
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
    deleteLater();
}

bool DocsEditorPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        refreshPlacement();
    return QWidget::eventFilter(watched, event);
}

// The window's rect starts at 0,0, which is also the origin a child's geometry counts from: a
// window resized to 1000 by 700 gives a page at 0,0 of 1000 by 700. A page without a parent is
// left alone.
void DocsEditorPage::refreshPlacement()
{
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
}

QWidget* DocsEditorPage::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("docsEditorTopBar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(8);
    AppIconButton* back = AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour"), bar);
    back->setObjectName(QStringLiteral("docsEditorBack"));
    connect(back, &QAbstractButton::clicked, this, &DocsEditorPage::leave);
    row->addWidget(back);
    PageTopBar::declare(this, bar, back);
    QLabel* title = docsPlainLabel(titleFor(m_item.name, m_level), bar);
    title->setObjectName(QStringLiteral("docsEditorTitle"));
    TextStyleBinding::bind(title, [](const AppTheme& theme) { return theme.text().titleLarge.withWeight(600); });
    row->addWidget(title, 1);
    return bar;
}

// Built once with an empty icon, title and location text; render() fills these three through their
// member pointers each time the ready state is drawn.
QWidget* DocsEditorPage::buildReadyView()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("docsEditorReady"));
    auto* outer = new QHBoxLayout(view);
    outer->setContentsMargins(kDocsReadyMargin, kDocsReadyMargin, kDocsReadyMargin, kDocsReadyMargin);
    auto* column = new QWidget(view);
    column->setMaximumWidth(kDocsReadyMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    m_engineIcon = new QLabel(column);
    m_engineIcon->setObjectName(QStringLiteral("docsEditorEngineIcon"));
    m_engineIcon->setFixedSize(kDocsEngineIconSize, kDocsEngineIconSize);
    layout->addWidget(m_engineIcon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    m_engineTitle = docsPlainLabel(QString(), column);
    m_engineTitle->setObjectName(QStringLiteral("docsEditorEngine"));
    m_engineTitle->setAlignment(Qt::AlignCenter);
    TextStyleBinding::bind(m_engineTitle, [](const AppTheme& theme) { return theme.text().titleLarge; });
    layout->addWidget(m_engineTitle);
    layout->addSpacing(8);
    m_whereText = docsPlainLabel(QString(), column);
    m_whereText->setObjectName(QStringLiteral("docsEditorWhere"));
    m_whereText->setAlignment(Qt::AlignCenter);
    m_whereText->setWordWrap(true);
    TextStyleBinding::bind(m_whereText, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    layout->addWidget(m_whereText);
    layout->addSpacing(24);
    auto* reopen = new AppButton(kReopenLabel, AppButtonVariant::Primary, column);
    reopen->setObjectName(QStringLiteral("docsEditorReopen"));
    reopen->setLeadingIcon(AppIconGlyph::OpenInNew);
    connect(reopen, &QAbstractButton::clicked, this, &DocsEditorPage::launchEditor);
    layout->addWidget(reopen, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto* goBack = new AppButton(QStringLiteral("Retour"), AppButtonVariant::Text, column);
    goBack->setObjectName(QStringLiteral("docsEditorLeave"));
    goBack->setLeadingIcon(AppIconGlyph::ArrowBack);
    connect(goBack, &QAbstractButton::clicked, this, &DocsEditorPage::leave);
    layout->addWidget(goBack, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Between two stretches rather than aligned: an aligned column would take the
    // wrapped text's narrow hint instead of its 480.
    outer->addStretch(1);
    // Stretches of 1, 2 and 1 give the column half of the width inside the margins until its
    // maximum stops it: a view 1008 wide leaves 960 after the two margins of 24, and half of that
    // is the full 480.
    outer->addWidget(column, 2);
    outer->addStretch(1);
    return view;
}

// Brings the body in line with the cubit's current state. Error is tested first, then anything not
// ready counts as loading, so the code after the second return may rely on a session.
void DocsEditorPage::render()
{
    if (const auto* error = m_cubit->as<DocsSessionError>()) {
        // An error view is made anew for each error render, as its texts depend on the failure.
        // The old one is deleted later, not at once, because its own retry signal may still be on
        // the call stack.
        if (m_errorView) {
            m_body->removeWidget(m_errorView);
            m_errorView->deleteLater();
        }
        m_errorView = buildErrorView(error->failure);
        m_body->addWidget(m_errorView);
        m_body->setCurrentWidget(m_errorView);
        return;
    }
    const auto* ready = m_cubit->as<DocsSessionReady>();
    if (!ready) {
        m_body->setCurrentWidget(m_loadingView);
        return;
    }
    const DocsEngineType engine = ready->session.engine;
    m_engineIcon->setPixmap(AppIcon::pixmap(
        docsEngineGlyph(engine), kDocsEngineIconSize, AppTheme::of(this).colors().primary, devicePixelRatioF()));
    m_engineTitle->setText(QStringLiteral("Editeur ") + docsEngineName(engine));
    m_whereText->setText(m_launch->isInWindow() ? kInWindowText : kInBrowserText);
    m_body->setCurrentWidget(m_readyView);
}

// The shared failure view shows the presenter's title only; the editor's refusals say
// what to do, so their wording follows it when the presenter deems it fit to show.
QWidget* DocsEditorPage::buildErrorView(const Failure& failure)
{
    auto* view = new QWidget(m_body->parentWidget());
    view->setObjectName(QStringLiteral("docsEditorError"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(kDocsReadyMargin, kDocsReadyMargin, kDocsReadyMargin, kDocsReadyMargin);
    column->addStretch(1);
    auto* presentation = new AppErrorStateView(failure, view);
    // Capped at its natural height so that the stretches above and below centre it together with
    // the detail, instead of the view growing and pushing the text away.
    presentation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    presentation->setRetryOffered(true);
    connect(presentation, &AppErrorStateView::retryRequested, this, &DocsEditorPage::requestSession);
    column->addWidget(presentation);
    const QString title = FailurePresenter(AppL10n::of(this)).title(failure);
    if (const std::optional<QString> detail = FailurePresenter::detailFor(failure.message(), title)) {
        QLabel* text = docsPlainLabel(*detail, view);
        text->setObjectName(QStringLiteral("docsEditorErrorDetail"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setMaximumWidth(kDocsReadyMaxWidth);
        TextStyleBinding::bind(text,
            [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant); });
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(text, 2);
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    return view;
}

// Reached when the cubit turns ready and from the reopen button, which reuses the session already
// held and asks for no new one. Without a ready session it does nothing.
void DocsEditorPage::launchEditor()
{
    const auto* ready = m_cubit->as<DocsSessionReady>();
    if (!ready)
        return;
    m_launch->launch(ready->session);
    // The text on where the editor runs was last drawn before this launch, so it is drawn again
    // even if no signal came.
    render();
}

} // namespace korvane

#include "moc_docs_editor_page.cpp"
