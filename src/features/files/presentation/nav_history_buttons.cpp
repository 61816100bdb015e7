/*
 * Forwards clicks as two signals and never moves the history itself; whoever receives them does
 * that. The buttons' look is derived from the history's state in refresh, which runs at
 * construction, on each state change and on a palette change. The history is held by reference, so
 * it must outlive this widget.
 */
#include "features/files/presentation/nav_history_buttons.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/theme/app_theme.h"
#include "features/files/application/navigation_history_cubit.h"

#include <QEvent>
#include <QHBoxLayout>

namespace korvane {

NavHistoryButtons::NavHistoryButtons(NavigationHistoryCubit& history, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
{
    setObjectName(QStringLiteral("navHistoryButtons"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_back = new AppIconButton(AppIconGlyph::ArrowBack, 20, this);
    m_back->setObjectName(QStringLiteral("historyBack"));
    m_back->setButtonSize(32);
    m_back->setToolTip(QStringLiteral("Précédent"));
    m_back->setAccessibleName(QStringLiteral("Précédent"));
    m_forward = new AppIconButton(AppIconGlyph::ArrowForward, 20, this);
    m_forward->setObjectName(QStringLiteral("historyForward"));
    m_forward->setButtonSize(32);
    m_forward->setToolTip(QStringLiteral("Suivant"));
    m_forward->setAccessibleName(QStringLiteral("Suivant"));
    row->addWidget(m_back);
    row->addWidget(m_forward);
    connect(m_back, &QAbstractButton::clicked, this, &NavHistoryButtons::backRequested);
    connect(m_forward, &QAbstractButton::clicked, this, &NavHistoryButtons::forwardRequested);
    connect(&m_history, &StateHolderBase::stateChanged, this, &NavHistoryButtons::refresh);
    // The signal reports later changes only, so the starting state is applied by hand; without
    // this both buttons would begin enabled, as Qt widgets do.
    refresh();
}

void NavHistoryButtons::changeEvent(QEvent* event)
{
    // Icon colours are resolved from the theme when refresh runs, so a palette change needs
    // another pass to replace them.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void NavHistoryButtons::refresh()
{
    const NavigationHistoryState& state = m_history.state();
    const bool canBack = state.canGoBack();
    const bool canForward = state.canGoForward();
    // With only a forward step left, both buttons stay visible and the back one is greyed. As
    // visibility is set on each refresh, a hide() from outside lasts only until the next one.
    setVisible(canBack || canForward);
    const ColorScheme scheme = AppTheme::of(this).colors();
    m_back->setEnabled(canBack);
    m_back->setIconColor(canBack ? scheme.onSurface : scheme.outlineVariant);
    m_forward->setEnabled(canForward);
    m_forward->setIconColor(canForward ? scheme.onSurface : scheme.outlineVariant);
}

} // namespace korvane

#include "moc_nav_history_buttons.cpp"
