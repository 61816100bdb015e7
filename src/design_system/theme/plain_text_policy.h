#pragma once

#include <QObject>

class QApplication;

namespace korvane {

// Text from the service, from other users or from files must never be read as markup.
// This is the one place that sees to it, for the whole application, once installed:
// every label whose format was left at the default is plain text, and so is the window
// of every tooltip, whatever shows it (a widget's own tooltip, the items of a list, tree
// or table, a header, a tab, a menu entry, a link inside a text document, or an explicit
// QToolTip::showText). A tooltip thus shows its text as typed and never loads the
// pictures or style sheets that markup could name (a local file, a network path).
// A screen that really wants markup sets Qt::RichText on its own label explicitly and
// writes that markup itself, escaping what it did not write; a tooltip carries none.
class PlainTextPolicy : public QObject {
    Q_OBJECT
public:
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace korvane
