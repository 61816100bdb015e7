#include "features/shell/presentation/root_scaffold.h"

// The rail area of the frame: the rail inline on a wide window, its handle once folded,
// and on a narrow window the handle at the right end and the rail laid over the content.
#include "auth_session/auth_cubit.h"
#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"
#include "features/shell/application/context_rail_controller.h"
#include "features/shell/presentation/context_rail.h"
#include "features/shell/presentation/rail_reopen_handle.h"
#include "features/shell/presentation/root_scaffold_commands.h"
#include "features/shell/presentation/shell_commands.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <functional>

namespace korvane {

namespace {

// Parts of the area go while one of their own buttons may be reporting the press that
// removes them: hidden now, deleted once the event is over.
void dropRailPart(QPointer<QWidget>& part)
{
    if (part) {
        part->hide();
        part->deleteLater();
    }
    part = nullptr;
}

QFrame* railDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    return line;
}

// Covers the content while the narrow layout's rail is open; a press closes it.
class RailOverlayCatcher : public QWidget {
public:
    RailOverlayCatcher(QWidget* parent, std::function<void()> onTap)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("context-rail-catcher"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor scrim = AppTheme::of(this).colors().scrim;
        scrim.setAlphaF(0.12);
        painter.fillRect(rect(), scrim);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

ContextRail* RootScaffold::makeRail(QWidget* parent)
{
    AuthCubit* session = &m_deps.session;
    auto* rail = new ContextRail(
        ContextRail::Dependencies {
            .session = session,
            .conflicts = m_deps.conflicts,
            .signOut = [session] { return session->logout(); },
            .makeStorageGauge = m_deps.makeStorageGauge,
        },
        m_commands->commands().actions(ShellSurface::Rail), parent);
    return rail;
}

void RootScaffold::refreshRailArea()
{
    if (m_mobile)
        return;
    const ContextRailController& rail = m_deps.rail;
    const QString wanted = !m_wide ? QString()
        : rail.railVisible()       ? QStringLiteral("context-rail-expanded")
        : rail.handleVisible()     ? QStringLiteral("context-rail-handle")
                                   : QStringLiteral("context-rail-hidden");
    if (!m_railArea || m_railArea->objectName() != wanted) {
        const int previousWidth = m_railArea ? m_railArea->width() : -1;
        dropRailPart(m_railArea);
        if (m_wide) {
            auto* area = new QWidget(this);
            area->setObjectName(wanted);
            auto* row = new QHBoxLayout(area);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            if (wanted == QLatin1String("context-rail-expanded")) {
                row->addWidget(railDivider(area));
                ContextRail* inlineRail = makeRail(area);
                connect(inlineRail, &ContextRail::collapseRequested, &m_deps.rail,
                    &ContextRailController::toggleUserCollapsed);
                row->addWidget(inlineRail);
            } else if (wanted == QLatin1String("context-rail-handle")) {
                auto* handle = new RailReopenHandle(area);
                connect(handle, &QAbstractButton::clicked, &m_deps.rail, &ContextRailController::toggleUserCollapsed);
                row->addWidget(handle);
            } else {
                area->setFixedWidth(0);
            }
            m_row->addWidget(area);
            area->show();
            m_railArea = area;
            if (previousWidth >= 0)
                animateRailArea(area, previousWidth);
        }
    }

    // The narrow layout: a handle at the right end, and the rail over the content while
    // it is open; neither while a document viewer is open.
    const bool narrow = !m_wide;
    const bool noDocument = rail.documentDepth() == 0;
    if (narrow && noDocument && !m_narrowHandle) {
        auto* handle = new RailReopenHandle(this);
        handle->setObjectName(QStringLiteral("context-rail-handle-narrow"));
        connect(handle, &QAbstractButton::clicked, this, [this] {
            m_narrowRailOpen = !m_narrowRailOpen;
            refreshRailArea();
        });
        m_row->addWidget(handle);
        handle->show();
        m_narrowHandle = handle;
    } else if (!(narrow && noDocument)) {
        dropRailPart(m_narrowHandle);
    }

    const bool overlay = narrow && noDocument && m_narrowRailOpen;
    if (overlay && !m_overlayCatcher) {
        auto* catcher = new RailOverlayCatcher(this, [this] {
            m_narrowRailOpen = false;
            refreshRailArea();
        });
        ContextRail* overlayRail = makeRail(catcher);
        overlayRail->setObjectName(QStringLiteral("context-rail-overlay"));
        connect(overlayRail, &ContextRail::collapseRequested, this, [this] {
            m_narrowRailOpen = false;
            refreshRailArea();
        });
        m_overlayCatcher = catcher;
        m_overlayRail = overlayRail;
        catcher->show();
    } else if (!overlay) {
        dropRailPart(m_overlayCatcher);
    }
    placeOverlay();
}

// The area grows or shrinks from the width the previous state had to its own, its
// content held at the left edge and cut at the right while it moves.
void RootScaffold::animateRailArea(QWidget* area, int fromWidth)
{
    const int target = area->objectName() == QLatin1String("context-rail-hidden") ? 0 : area->sizeHint().width();
    if (Motion::reduced() || fromWidth == target)
        return;
    area->setFixedWidth(fromWidth);
    auto* animation = new QVariantAnimation(area);
    animation->setObjectName(QStringLiteral("railAreaAnimation"));
    animation->setDuration(kRailAreaAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(fromWidth);
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, area,
        [area](const QVariant& width) { area->setFixedWidth(width.toInt()); });
    connect(animation, &QVariantAnimation::finished, area, [area, target] {
        area->setFixedWidth(target);
        if (target > 0) {
            area->setMinimumWidth(0);
            area->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RootScaffold::placeOverlay()
{
    if (m_overlayCatcher && m_overlayRail) {
        const QRect content(m_content->mapTo(this, QPoint(0, 0)), m_content->size());
        m_overlayCatcher->setGeometry(content);
        m_overlayRail->setGeometry(content.width() - ContextRail::kWidth, 0, ContextRail::kWidth, content.height());
        m_overlayCatcher->raise();
    }
    m_edgeStrip->raise();
}

// The overlay follows the content area, which the layout places after this frame's own
// resize.
bool RootScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeOverlay();
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane
