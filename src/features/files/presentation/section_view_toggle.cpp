/*
 * Keeps two checkable buttons in step with the shared view mode. A click changes the cubit, never
 * the look directly; render then derives both buttons from the cubit's state, whoever changed it.
 * The cubit is held by reference and must outlive the widget.
 */
#include "features/files/presentation/section_view_toggle.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/theme/app_theme.h"
#include "features/files/application/view_mode_cubit.h"

#include <QHBoxLayout>

namespace korvane {

SectionViewToggle::SectionViewToggle(ViewModeCubit& viewMode, QWidget* parent)
    : QWidget(parent)
    , m_viewMode(viewMode)
    , m_list(new AppIconButton(AppIconGlyph::ViewList, 20, this))
    , m_grid(new AppIconButton(AppIconGlyph::GridView, 20, this))
{
    setObjectName(QStringLiteral("sectionViewToggle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto configure = [this, row](AppIconButton* button, const QString& name, const QString& tip, ViewMode mode) {
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setButtonSize(32);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            // The cubit offers a toggle rather than a setter here, so it is called only when the
            // mode differs; otherwise pressing the list button in list mode would switch to grid.
            if (m_viewMode.state() != mode)
                m_viewMode.toggle();
            // Qt flips a checkable button before emitting clicked, so pressing the active one
            // unchecks it. No state change follows in that case, and this call checks it again.
            render();
        });
        row->addWidget(button);
    };
    configure(m_list, QStringLiteral("listViewButton"), QStringLiteral("Vue liste"), ViewMode::list);
    configure(m_grid, QStringLiteral("gridViewButton"), QStringLiteral("Vue grille"), ViewMode::grid);
    connect(&m_viewMode, &StateHolderBase::stateChanged, this, &SectionViewToggle::render);
    render();
}

void SectionViewToggle::render()
{
    const ColorScheme colors = AppTheme::of(this).colors();
    const bool list = m_viewMode.state() == ViewMode::list;
    // setChecked does not emit clicked, so rendering cannot trigger another toggle. Any mode other
    // than list checks the grid button.
    m_list->setChecked(list);
    m_grid->setChecked(!list);
    m_list->setIconColor(list ? colors.primary : QColor());
    m_grid->setIconColor(list ? QColor() : colors.primary);
}

} // namespace korvane

#include "moc_section_view_toggle.cpp"
