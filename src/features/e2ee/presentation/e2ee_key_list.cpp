/*
 * Stacks one row per key in a column and passes the rows' revoke requests on as its own signal.
 * The rows are built only in the constructor, so a changed list needs a new widget.
 */
#include "features/e2ee/presentation/e2ee_key_list.h"

#include "design_system/theme/app_theme.h"
#include "features/e2ee/presentation/e2ee_key_row.h"

#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

E2eeKeyList::E2eeKeyList(const QList<UserPublicKey>& keys, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("keyList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 88); // the bottom clears the floating button
    // This one-pixel gap is where paintEvent draws the dividers.
    column->setSpacing(1);
    for (const UserPublicKey& key : keys) {
        auto* row = new E2eeKeyRow(key, this);
        connect(row, &E2eeKeyRow::revokeRequested, this, &E2eeKeyList::revokeRequested);
        column->addWidget(row);
        m_rows.append(row);
    }
    column->addStretch(1);
}

void E2eeKeyList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor divider = AppTheme::of(this).colors().outlineVariant;
    // Starting at 1 draws nothing for a single row. bottom() is top + height - 1, so a row at 8
    // with height 60 ends at 67 and its line is at 68.
    for (qsizetype i = 1; i < m_rows.size(); ++i) {
        const QRect above = m_rows.at(i - 1)->geometry();
        painter.fillRect(QRect(above.left(), above.bottom() + 1, above.width(), 1), divider);
    }
}

} // namespace korvane

#include "moc_e2ee_key_list.cpp"
