#include "features/shell/presentation/rail_auto_hide_scope.h"

#include "features/shell/application/context_rail_controller.h"

#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

RailAutoHideScope::RailAutoHideScope(ContextRailController& rail, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_rail(&rail)
{
    setObjectName(QStringLiteral("railAutoHideScope"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (child)
        column->addWidget(child);
}

RailAutoHideScope::~RailAutoHideScope()
{
    if (!m_registered || !m_rail)
        return;
    m_registered = false;
    ContextRailController* rail = m_rail.data();
    QTimer::singleShot(0, rail, [rail] { rail->popDocument(); });
}

// Registered after the frame that first shows the viewer, and only if it is still
// shown then: a viewer opened and closed within one pass never hides the rail.
void RailAutoHideScope::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_registered)
        QTimer::singleShot(0, this, &RailAutoHideScope::registerIfShown);
}

void RailAutoHideScope::registerIfShown()
{
    if (m_registered || !m_rail || !isVisible())
        return;
    m_registered = true;
    m_rail->pushDocument();
}

} // namespace korvane

#include "moc_rail_auto_hide_scope.cpp"
