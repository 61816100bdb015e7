#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace korvane {

class Divider;

// A column of rows keyed by an id, kept in step with a list rather than rebuilt: a key
// already shown keeps its row widget, which is told the new data; a new key gets a new
// row; a key that went takes its row with it; the rows follow the list's order. Rows
// are stacked from the top, with an optional hairline between two rows. Give the
// column its padding with setContentsMargins.
//
//   host->setRows(entries,
//       [](const Item& item, QWidget* parent) { return new ItemRow(item, parent); },
//       [](ItemRow* row, const Item& item) { row->setItem(item); });
class RowListHost : public QWidget {
    Q_OBJECT
public:
    explicit RowListHost(QWidget* parent = nullptr);

    void setSeparated(bool separated);
    void setSpacing(int spacing);

    // Create: (const Data&, QWidget* parent) -> Row*; update: (Row*, const Data&).
    // Keys should be unique; a repeated key gets a row of its own.
    template <typename Data, typename Create, typename Update>
    void setRows(const QList<std::pair<QString, Data>>& rows, Create create, Update update)
    {
        using Row = std::remove_pointer_t<std::invoke_result_t<Create&, const Data&, QWidget*>>;
        QStringList keys;
        keys.reserve(rows.size());
        for (const auto& row : rows)
            keys.append(row.first);
        reconcile(
            keys, [&](qsizetype at, QWidget* parent) -> QWidget* { return create(rows.at(at).second, parent); },
            [&](QWidget* widget, qsizetype at) { update(static_cast<Row*>(widget), rows.at(at).second); });
    }

    QStringList keys() const;
    // The row shown for a key, or null.
    QWidget* row(const QString& key) const;
    qsizetype count() const { return qsizetype(m_rows.size()); }

private:
    struct Entry {
        QString key;
        QWidget* widget;
    };

    void reconcile(const QStringList& keys, const std::function<QWidget*(qsizetype, QWidget*)>& create,
        const std::function<void(QWidget*, qsizetype)>& update);
    void arrange();
    void followDisplayOrder(const std::vector<QWidget*>& sequence);
    void discard(QWidget* widget);

    QVBoxLayout* m_layout;
    std::vector<Entry> m_rows;
    std::vector<Divider*> m_dividers;
    bool m_separated = false;
};

} // namespace korvane
