#pragma once

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace korvane {

// Where the keyboard stood in a list of rows that a page rebuilds (after a change, a
// reload, a removal): left to the toolkit, the focus would fall with the deleted row onto
// the window's next control, or nowhere. Before the rows go, keep() remembers the row's
// position, the control's name and whether the keys had brought the focus there, and
// parks the focus on the page; once the new rows are there, restore() gives it to the
// same control of the row now in that place (the next one after a removal, the previous
// one when the removed row was the last), with its ring when the keys had brought it.
class RowFocusPlace {
public:
    // When the window's focus is inside scope (the list), remembers where and parks it on
    // holder. A control of the list outside the rows is remembered by its name alone.
    bool keep(QWidget* holder, const QWidget* scope, const QList<QWidget*>& rows);
    bool isKept() const { return m_place.has_value(); }
    void reset() { m_place.reset(); }

    // Gives the focus back among the new rows: the named control of the row at the kept
    // position, else that row's first control that takes the focus, else the nearest row
    // below then above that has one; a control outside the rows by its name in scope; the
    // fallback when none can take it. Does nothing, and forgets the place, when the user
    // moved the focus elsewhere meanwhile. Returns what took the focus.
    QWidget* restore(QWidget* holder, const QWidget* scope, const QList<QWidget*>& rows, QWidget* fallback);

private:
    struct Place {
        std::optional<qsizetype> row;
        QString control;
        bool keyboard = false;
    };
    std::optional<Place> m_place;
};

} // namespace korvane
