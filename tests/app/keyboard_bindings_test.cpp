#include "design_system/controls/app_text_field.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/search/presentation/search_page.h"
#include "l10n/keyboard_intents.h"
#include "signed_in_app.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QListView>
#include <QShortcutEvent>
#include <QTest>

namespace korvane::test {

namespace {

// Takes every shortcut the window would run and runs none: what each key press reached,
// and whether Qt found it ambiguous (two bindings of the same keys, so neither runs).
class ShortcutProbe : public QObject {
public:
    struct Hit {
        QObject* receiver;
        bool ambiguous;
    };
    QList<Hit> hits;

    ShortcutProbe() { qApp->installEventFilter(this); }
    ~ShortcutProbe() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        hits.append({ watched, static_cast<QShortcutEvent*>(event)->isAmbiguous() });
        return true;
    }
};

// The signed-in window with a folder listed, and the listing the keys are pressed on.
QListView* startWithAListing(SignedInApp& s)
{
    s.seedTree = [](FakeDriveTree& tree) { tree.addFolder(tree.rootId(), QStringLiteral("Documents")); };
    if (!s.start(1280))
        return nullptr;
    QListView* rows = nullptr;
    waitUntil([&] {
        auto* page = s.shown<FilesBrowserPage>();
        rows = page ? page->findChild<QListView*>(QStringLiteral("filesRows")) : nullptr;
        return rows && rows->isVisible() && rows->model() && rows->model()->rowCount() > 0;
    });
    if (rows)
        rows->setFocus();
    return rows;
}

} // namespace

// The file browser's keyboard, as the intents table gives it, pressed where the user
// presses it: on the listing of the signed-in window.
class KeyboardBindingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each key combination of the table (the Command form of every Ctrl binding among
    // them) reaches exactly one binding of the window.
    void everyKeyOfTheTableReachesOneBinding()
    {
        SignedInApp s;
        QListView* rows = startWithAListing(s);
        QVERIFY(rows);
        QVERIFY(waitUntil([&] { return rows->hasFocus(); }));
        QStringList unbound;
        for (const KeyboardIntentBinding& binding : keyboardIntentBindings()) {
            const QKeyCombination keys = binding.keys[0];
            ShortcutProbe probe;
            QTest::keyClick(rows, keys.key(), keys.keyboardModifiers());
            const QString name = binding.keys.toString();
            if (probe.hits.isEmpty())
                unbound.append(name + QStringLiteral(" : rien"));
            else if (probe.hits.size() > 1 || probe.hits.first().ambiguous)
                unbound.append(name + QStringLiteral(" : ambigu"));
        }
        QVERIFY2(unbound.isEmpty(), qPrintable(unbound.join(QStringLiteral(", "))));
    }

    // Ctrl+N and Command+N ask for a new folder's name; Ctrl+K and Command+K open the
    // search.
    void commandDoesWhatCtrlDoes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifier");
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier);
        QTest::newRow("Command+N") << int(Qt::Key_N) << int(Qt::MetaModifier);
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier);
        QTest::newRow("Command+K") << int(Qt::Key_K) << int(Qt::MetaModifier);
    }
    void commandDoesWhatCtrlDoes()
    {
        QFETCH(int, key);
        QFETCH(int, modifier);
        SignedInApp s;
        QListView* rows = startWithAListing(s);
        QVERIFY(rows);
        QTest::keyClick(rows, Qt::Key(key), Qt::KeyboardModifiers(modifier));
        if (key == Qt::Key_N) {
            QVERIFY(waitUntil([&] {
                auto* field = s.app->findChild<AppTextField*>(QStringLiteral("textInputField"));
                return field && field->isVisible();
            }));
        } else {
            QVERIFY(waitUntil([&] { return s.shown<SearchPage>() != nullptr; }));
        }
    }
};

KORVANE_TEST(KeyboardBindingsTest)

} // namespace korvane::test

#include "keyboard_bindings_test.moc"
