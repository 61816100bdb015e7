/*
 * Keeps a column of row widgets in step with a list of keys. The typed setRows turns its data into
 * keys and two callbacks, and reconcile uses them to keep, create or drop rows. It then hands over
 * to arrange, which fits the dividers to the row count, puts the layout in order and lets
 * followDisplayOrder bring the child and Tab order into line. The stretch added at construction
 * has to stay the last layout item, as it pushes the rows to the top.
 */
#include "design_system/controls/row_list_host.h"

#include "design_system/controls/divider.h"

#include <QHash>
#include <QVBoxLayout>

namespace korvane {

RowListHost::RowListHost(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void RowListHost::setSeparated(bool separated)
{
    if (m_separated == separated)
        return;
    m_separated = separated;
    arrange();
}

void RowListHost::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

QStringList RowListHost::keys() const
{
    QStringList keys;
    keys.reserve(qsizetype(m_rows.size()));
    for (const Entry& entry : m_rows)
        keys.append(entry.key);
    return keys;
}

// Searches in display order, so for a repeated key the first row is returned.
QWidget* RowListHost::row(const QString& key) const
{
    for (const Entry& entry : m_rows) {
        if (entry.key == key)
            return entry.widget;
    }
    return nullptr;
}

void RowListHost::reconcile(const QStringList& keys, const std::function<QWidget*(qsizetype, QWidget*)>& create,
    const std::function<void(QWidget*, qsizetype)>& update)
{
    // Only the first row of a repeated key can be claimed again. With rows a, b, a and new keys a,
    // c, the first a is updated, c is created, and b and the second a are discarded.
    QHash<QString, QWidget*> shown;
    shown.reserve(qsizetype(m_rows.size()));
    std::vector<QWidget*> unclaimed;
    for (const Entry& entry : m_rows) {
        if (shown.contains(entry.key))
            unclaimed.push_back(entry.widget);
        else
            shown.insert(entry.key, entry.widget);
    }
    std::vector<Entry> next;
    next.reserve(std::size_t(keys.size()));
    for (qsizetype at = 0; at < keys.size(); ++at) {
        // take() removes the entry, so a key that comes twice in the new list finds nothing the
        // second time and gets a new row.
        QWidget* widget = shown.take(keys.at(at));
        if (widget)
            update(widget, at);
        else
            widget = create(at, this);
        next.push_back({ keys.at(at), widget });
    }
    for (QWidget* widget : std::as_const(shown))
        unclaimed.push_back(widget);
    for (QWidget* widget : unclaimed)
        discard(widget);
    m_rows = std::move(next);
    arrange();
}

void RowListHost::arrange()
{
    // Three rows want two dividers; one row or none wants zero, and the size check keeps the
    // unsigned subtraction from wrapping.
    const std::size_t wanted = m_separated && m_rows.size() > 1 ? m_rows.size() - 1 : 0;
    while (m_dividers.size() > wanted) {
        discard(m_dividers.back());
        m_dividers.pop_back();
    }
    while (m_dividers.size() < wanted)
        m_dividers.push_back(new Divider(this));

    // Only what is out of place moves, so the rows that stay keep their layout item.
    int at = 0;
    // Positions before `at` are already right, so a misplaced widget is either further down or not
    // in the layout yet. Inserting at `at` therefore keeps the stretch last.
    const auto place = [this, &at](QWidget* widget) {
        if (m_layout->indexOf(widget) != at) {
            m_layout->removeWidget(widget);
            m_layout->insertWidget(at, widget);
        }
        ++at;
    };
    std::vector<QWidget*> sequence;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0 && m_separated)
            sequence.push_back(m_dividers[i - 1]);
        sequence.push_back(m_rows[i].widget);
    }
    for (QWidget* widget : sequence)
        place(widget);
    followDisplayOrder(sequence);
}

// A row added above the others was created after them: without this it would come last
// to whoever walks the children (accessibility, lookups) and to the Tab key.
void RowListHost::followDisplayOrder(const std::vector<QWidget*>& sequence)
{
    std::vector<QWidget*> childOrder;
    childOrder.reserve(sequence.size());
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && m_layout->indexOf(widget) >= 0)
            childOrder.push_back(widget);
    }
    // When the order already matches, neither the stacking nor the Tab chain is touched.
    if (childOrder == sequence)
        return;
    // raise() moves a widget to the end of its parent's child list, so raising each in turn leaves
    // them in display order.
    for (QWidget* widget : sequence)
        widget->raise();
    QWidget* previous = nullptr;
    for (const Entry& entry : m_rows) {
        if (previous)
            QWidget::setTabOrder(previous, entry.widget);
        previous = entry.widget;
    }
}

void RowListHost::discard(QWidget* widget)
{
    // Out of the column at once, deleted later: the row may hold the button whose press
    // is running this very call.
    m_layout->removeWidget(widget);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace korvane

#include "moc_row_list_host.cpp"
