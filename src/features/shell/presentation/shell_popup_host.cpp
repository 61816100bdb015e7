/*
 * Shows a covering page in a window while an asynchronous step runs, then removes it. start() puts
 * the page up and queues runStep, which awaits the step, logs what it throws and ends in
 * closePage; that hides the page, emits closed and schedules its deletion. Meanwhile an event
 * filter on the window keeps the page at the window's size, and theme changes go through restyle.
 */
#include "features/shell/presentation/shell_popup_host.h"

#include "core/common/fire_and_forget.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "features/shell/application/shell_log.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace korvane {

ShellPopupHost::ShellPopupHost(ShellAction action, ShellShareTarget target, Step step, QWidget* window)
    : QWidget(window)
    , m_action(action)
    , m_target(std::move(target))
    , m_step(std::move(step))
    , m_icon(new QLabel(this))
    , m_name(new QLabel(this))
    , m_progress(new ProgressRing(kProgressSize, this))
{
    setObjectName(QStringLiteral("shellPopupHost"));
    // This promises Qt that paintEvent covers every pixel, so the fill there must keep spanning
    // the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    m_icon->setObjectName(QStringLiteral("shellPopupIcon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_name->setObjectName(QStringLiteral("shellPopupName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setText(QStringLiteral("Korvane"));
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addStretch(1);
    if (window) {
        // The page is in no layout of the window, so it follows the size by watching resize
        // events.
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    restyle();
}

void ShellPopupHost::start()
{
    show();
    raise();
    // The page is the timer's context: if it is destroyed before the event loop gets here, the
    // step does not start.
    QTimer::singleShot(0, this, [this] { fireAndForget(runStep(), QStringLiteral("fenetre d'action Explorer")); });
}

QCoro::Task<> ShellPopupHost::runStep()
{
    // Taken before the first suspension, as the members cannot be consulted once the page may be
    // gone.
    const LifetimeGuard::Watch alive = m_guard.watch();
    // The step outlives the host when the host goes while it runs.
    const Step step = m_step;
    try {
        // An empty step is allowed and closes the page at once.
        if (step) {
            QCoro::Task<> running = step(QPointer<ShellPopupHost>(this));
            co_await std::move(running);
        }
    } catch (const std::exception& error) {
        qCWarning(lcShell) << "action Explorer en echec:" << error.what();
    } catch (...) {
        qCWarning(lcShell) << "action Explorer en echec";
    }
    if (alive)
        closePage();
}

void ShellPopupHost::closePage()
{
    // A step may close the page itself; the call at the end of runStep then stops here, and closed
    // is emitted once.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    Q_EMIT closed();
    // Deletion is deferred because runStep, a member coroutine, may be the caller.
    deleteLater();
}

void ShellPopupHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(this).colors().surface);
}

bool ShellPopupHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is observed, not consumed, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

void ShellPopupHost::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void ShellPopupHost::restyle()
{
    const AppTheme theme = AppTheme::of(this);
    // The colour and pixel ratio are baked into the pixmap, so it has to be rendered again on a
    // theme change.
    m_icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Cloud, kIconSize, theme.colors().primary, devicePixelRatioF()));
    DriveTypography::emptyTitle(theme).applyTo(m_name);
    m_progress->setColor(theme.colors().primary);
}

} // namespace korvane

#include "moc_shell_popup_host.cpp"
