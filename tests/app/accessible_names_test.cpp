#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/root_scaffold.h"
#include "signed_in_app.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace korvane::test {

namespace {

// What a screen reader says for the widget: its accessible name, or what the toolkit
// makes of its text.
QString spokenName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// The widgets of the window the keyboard can reach (Tab, or the one holding the focus)
// that a screen reader would announce without a name.
QStringList unnamedStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && widget->isVisible() && widget->isEnabled() && !widget->focusProxy()
            && (widget->focusPolicy() & Qt::TabFocus))
            stops.append(widget);
    }
    if (QWidget* focused = QApplication::focusWidget(); focused && !stops.contains(focused))
        stops.append(focused);
    QStringList unnamed;
    for (QWidget* widget : std::as_const(stops)) {
        if (spokenName(widget).isEmpty()) {
            unnamed.append(QStringLiteral("%1 %2 in %3").arg(QString::fromLatin1(widget->metaObject()->className()),
                widget->objectName(), widget->parentWidget() ? widget->parentWidget()->objectName() : QString()));
        }
    }
    return unnamed;
}

} // namespace

// Every control the keyboard reaches in the signed-in frame, and every page that takes
// the focus itself, has a name a screen reader can say.
class AccessibleNamesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The pages one after another, as a user goes through them, in a wide window and in
    // one where the rail opens over the page.
    void everyStopOfTheFrameHasAName_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("1000") << 1000;
    }
    void everyStopOfTheFrameHasAName()
    {
        QFETCH(int, width);
        SignedInApp s;
        QVERIFY(s.start(width));
        const QStringList roads { "entry:home", "entry:workspaces", "entry:search", "entry:recent", "entry:favorites",
            "entry:groups", "entry:cat.photos", "entry:shared", "entry:trash", "entry:settings", "entry:help",
            "entry:activity", "entry:conflicts", "entry:notifications", "route:/pinned", "route:/storage", "route:/",
            "drawer", "rail" };
        QStringList unnamed;
        for (const QString& road : roads) {
            // A route outside the frame's branches (the storage page) replaces the frame.
            s.frame = s.app->findChild<RootScaffold*>();
            if (road.startsWith(QLatin1String("entry:")) || road == QLatin1String("drawer") || road == QLatin1String("rail"))
                QVERIFY2(s.frame, qPrintable(road));
            auto* handle = s.frame ? s.frame->findChild<QAbstractButton*>(QStringLiteral("context-rail-handle-narrow"))
                                   : nullptr;
            if (road == QLatin1String("drawer"))
                s.frame->openDrawer();
            else if (road == QLatin1String("rail") && handle)
                QTest::mouseClick(handle, Qt::LeftButton);
            else if (road.startsWith(QLatin1String("entry:")))
                s.frame->selectSidebarEntry(road.section(QLatin1Char(':'), 1));
            else
                s.app->router().go(road.section(QLatin1Char(':'), 1));
            // Pages fill in from the service once shown, and take the focus as they come.
            QTest::qWait(400);
            for (const QString& stop : unnamedStops(s.app.get()))
                unnamed.append(road + QStringLiteral(": ") + stop);
            if (road == QLatin1String("drawer"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }
};

KORVANE_TEST(AccessibleNamesTest)

} // namespace korvane::test

#include "accessible_names_test.moc"
