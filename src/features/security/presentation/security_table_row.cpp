/*
 * Wraps a widget in padding and, on request, puts a divider below it. The insets belong to an
 * inner widget, so the divider still spans the full width of the row. The layouts take the child
 * into the row's ownership.
 */
#include "features/security/presentation/security_table_row.h"

#include "design_system/controls/divider.h"

#include <QVBoxLayout>

namespace korvane {

SecurityTableRow::SecurityTableRow(QWidget* child, bool divider, QMargins insets, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* padded = new QWidget(this);
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(insets);
    paddedLayout->addWidget(child);
    layout->addWidget(padded);
    if (divider)
        layout->addWidget(new Divider(this));
}

} // namespace korvane

#include "moc_security_table_row.cpp"
