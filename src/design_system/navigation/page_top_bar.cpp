/*
 * Hands a page's back arrow to BackKeys, so that the back keys click it.
 */
#include "design_system/navigation/page_top_bar.h"

#include "design_system/navigation/back_keys.h"

#include <QAbstractButton>
#include <QWidget>

namespace korvane {

void PageTopBar::declare(QWidget* page, QWidget* /*bar*/, QAbstractButton* back)
{
    if (page && back)
        BackKeys::attach(page, back);
}

} // namespace korvane
