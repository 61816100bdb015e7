/*
 * Checks how RowListHost reuses, orders, separates and deletes its rows, and how TextLabel shows
 * text, follows the theme and measures wrapped text. The row tests call setRows() twice or more on
 * one host and compare the widgets before and after, with counters telling created rows from
 * updated ones. Removed rows are deleted late, so those tests flush the deferred deletes before
 * they look for what is left. The label tests set the light theme for the whole application first,
 * and a test that changes it puts it back.
 */
#include "design_system/controls/divider.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace korvane;

namespace {

// A row that shows its data and counts how often it was told new data.
class SampleRow : public QLabel {
public:
    SampleRow(const QString& data, QWidget* parent)
        : QLabel(data, parent)
    {
        // The fixed height gives stacked rows different y positions, which stackedFromTop() sorts
        // by.
        setFixedHeight(20);
    }
    void setData(const QString& data)
    {
        setText(data);
        ++updates;
    }
    // Text given to the constructor is not counted: a new row stays at 0 and a row reused once
    // reads 1.
    int updates = 0;
};

using Rows = QList<std::pair<QString, QString>>;

// Every key with the same data, "<key>@<round>".
Rows rowsOf(const QStringList& keys, const QString& round)
{
    // The round makes the data differ between two calls for the same key: "a" is "a@1" first and
    // "a@2" later, so a row that missed its update still shows the old text.
    Rows rows;
    for (const QString& key : keys)
        rows.append({ key, key + QLatin1Char('@') + round });
    return rows;
}

// The rows and hairlines of the host's column, from the top as laid out.
QList<QWidget*> stackedFromTop(RowListHost& host)
{
    // A widget added to a shown layout shows at the next turn of the loop.
    QCoreApplication::sendPostedEvents();
    // Positions are stale until the layout has run, and the sort below reads y().
    host.layout()->activate();
    QList<QWidget*> children = host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Hidden children and children the layout does not manage are left out, so only what takes a
    // place in the column is compared.
    children.removeIf([&host](QWidget* w) { return w->isHidden() || host.layout()->indexOf(w) < 0; });
    std::sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return children;
}

// Deletes what was passed to deleteLater(). Deferred deletes have to be asked for by type here,
// since the test does not return to the event loop that would carry them out.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class RowListHostTest : public QObject {
    Q_OBJECT
    int m_created = 0;

    // Gives the host one row per key. The first callback runs for a new row and raises m_created,
    // the second runs for a kept row and raises its own counter, so a test can tell which of the
    // two the host chose.
    void show(RowListHost& host, const QStringList& keys, const QString& round)
    {
        host.setRows(
            rowsOf(keys, round),
            [this](const QString& data, QWidget* parent) {
                ++m_created;
                return new SampleRow(data, parent);
            },
            [](SampleRow* row, const QString& data) { row->setData(data); });
    }

private Q_SLOTS:
    void initTestCase() { ThemeApplier::apply(*qApp, AppTheme::light()); }
    // Runs before each test and each of its data rows, so no count carries over.
    void init() { m_created = 0; }

    // Each row is a key list before and after. In "reordered, one gone, one new", a and c keep
    // their widgets, b is removed, d is created, and the column must read c, a, d.
    void keepsTheRowOfAKeyAndFollowsTheOrder_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("same keys") << QStringList { "a", "b", "c" } << QStringList { "a", "b", "c" };
        QTest::newRow("swapped") << QStringList { "a", "b" } << QStringList { "b", "a" };
        QTest::newRow("reordered, one gone, one new") << QStringList { "a", "b", "c" } << QStringList { "c", "a", "d" };
        QTest::newRow("new at the top") << QStringList { "a", "b" } << QStringList { "z", "a", "b" };
        QTest::newRow("all gone") << QStringList { "a", "b" } << QStringList {};
        QTest::newRow("from none") << QStringList {} << QStringList { "a", "b" };
    }
    void keepsTheRowOfAKeyAndFollowsTheOrder()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        RowListHost host;
        host.resize(200, 400);
        host.show();
        show(host, before, "1");
        // QPointer turns null when its widget is deleted, which lets the end of the test see that
        // a removed row is really gone.
        QHash<QString, QPointer<QWidget>> first;
        for (const QString& key : before)
            first.insert(key, host.row(key));
        // Only rows created by the second call are to be counted.
        m_created = 0;

        show(host, after, "2");

        QCOMPARE(host.keys(), after);
        int expectedCreated = 0;
        for (const QString& key : after) {
            // The cast holds because the create callback in show() makes nothing but SampleRow.
            auto* row = static_cast<SampleRow*>(host.row(key));
            QVERIFY(row);
            QCOMPARE(row->text(), key + "@2");
            if (before.contains(key)) {
                // The same pointer proves that the widget was kept, and one update that it was
                // told its new data exactly once.
                QCOMPARE(row, first.value(key).data());
                QCOMPARE(row->updates, 1);
            } else {
                ++expectedCreated;
                QCOMPARE(row->updates, 0);
            }
        }
        QCOMPARE(m_created, expectedCreated);
        // Gone keys leave the column at once and are deleted with the next turn of the loop.
        for (const QString& key : before) {
            if (!after.contains(key)) {
                // Checked before the flush: the widget still exists but already has another
                // parent, or none.
                QVERIFY(first.value(key));
                QVERIFY(first.value(key)->parent() != &host);
            }
        }
        flushDeletes();
        for (const QString& key : before) {
            if (!after.contains(key))
                QVERIFY(!first.value(key));
        }
        // The expected order is built from the host's own lookup, then compared with the layout
        // and with the child list.
        QList<QWidget*> expected;
        for (const QString& key : after)
            expected.append(host.row(key));
        QCOMPARE(stackedFromTop(host), expected);
        // Whoever walks the children meets the rows in the order they are shown.
        QList<QWidget*> walked;
        // findChildren() follows the parent's child list, which moving a widget inside a layout
        // does not change. For c, a, d after a, b, c, a host that only moved layout items would
        // give a, c, d here.
        for (SampleRow* row : host.findChildren<SampleRow*>(QString(), Qt::FindDirectChildrenOnly))
            walked.append(row);
        QCOMPARE(walked, expected);
    }

    // Reorders a separated list, then shrinks it to one row, to see that the hairlines follow the
    // rows.
    void separatedRowsHaveOneHairlineBetweenTwo()
    {
        RowListHost host;
        host.setSeparated(true);
        host.resize(200, 400);
        host.show();
        show(host, { "a", "b", "c" }, "1");
        show(host, { "c", "b", "a" }, "2");
        const QList<QWidget*> stacked = stackedFromTop(host);
        // Three rows and two hairlines: the rows are at 0, 2 and 4, the hairlines at 1 and 3.
        QCOMPARE(stacked.size(), 5);
        for (int i = 0; i < stacked.size(); ++i)
            QCOMPARE(qobject_cast<Divider*>(stacked[i]) != nullptr, i % 2 == 1);
        QCOMPARE(stacked[0], host.row("c"));
        QCOMPARE(stacked[4], host.row("a"));

        show(host, { "b" }, "3");
        flushDeletes();
        QCOMPARE(stackedFromTop(host), QList<QWidget*> { host.row("b") });
        // A lone row has no neighbour to be separated from. The search covers hidden children too,
        // so hiding the spare hairlines would not be enough.
        QCOMPARE(host.findChildren<Divider*>().size(), 0);
    }

    // Two equal keys make two rows, and dropping one of them must remove one row and leave the
    // other. A host that looked rows up by key alone would create one or lose track of the second.
    void aRepeatedKeyGetsARowOfItsOwn()
    {
        RowListHost host;
        show(host, { "a", "a" }, "1");
        QCOMPARE(m_created, 2);
        show(host, { "a" }, "2");
        flushDeletes();
        QCOMPARE(host.findChildren<SampleRow*>().size(), 1);
        QCOMPARE(host.keys(), QStringList { "a" });
    }

    // A row's own button often asks for the list without that row: the row must outlive
    // the press that removed it.
    void aRowRemovedFromItsOwnPressOutlivesThePress()
    {
        RowListHost host;
        host.resize(200, 100);
        host.show();
        Rows rows { { "a", "a" } };
        QPointer<QPushButton> pressed;
        // The row is a plain container and the button its child, so removing the row takes away
        // the very widget that is handling the click.
        const auto create = [&](const QString& data, QWidget* parent) {
            auto* row = new QWidget(parent);
            auto* button = new QPushButton(data, row);
            new QHBoxLayout(row);
            row->layout()->addWidget(button);
            // This runs inside the button's release handling. Were setRows() to delete the row at
            // once, the button would be destroyed while its own click is still on the stack.
            QObject::connect(button, &QAbstractButton::clicked, &host, [&host, button] {
                host.setRows(
                    Rows {}, [](const QString&, QWidget* p) { return new QWidget(p); },
                    [](QWidget*, const QString&) {});
                // Still usable for the rest of its click handling.
                QCOMPARE(button->text(), QStringLiteral("a"));
            });
            pressed = button;
            return row;
        };
        host.setRows(rows, create, [](QWidget*, const QString&) {});
        // The click needs a shown and laid out button.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::mouseClick(pressed.data(), Qt::LeftButton);
        // The host forgets the row at once; the widget itself goes only with the flush below.
        QCOMPARE(host.count(), 0);
        flushDeletes();
        QVERIFY(!pressed);
    }
};

class TextLabelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ThemeApplier::apply(*qApp, AppTheme::light()); }

    // Text from the service must never be read as markup, whichever way the label is made.
    void showsTextAsPlainText_data()
    {
        // An index into the switch of the test, one value for each way of making a label.
        QTest::addColumn<int>("way");
        QTest::newRow("unstyled") << 0;
        QTest::newRow("level and tone") << 1;
        QTest::newRow("style of the theme") << 2;
        QTest::newRow("fixed style") << 3;
    }
    void showsTextAsPlainText()
    {
        QFETCH(int, way);
        const QString markup = QStringLiteral("<b>Rapport</b> <a href=\"x\">ici</a>");
        QWidget window;
        TextLabel* label = nullptr;
        switch (way) {
        case 0:
            label = new TextLabel(markup, &window);
            break;
        case 1:
            label = new TextLabel(markup, TextLevel::bodyMedium, TextTone::variant, &window);
            break;
        case 2:
            label = new TextLabel(
                markup, [](const AppTheme& t) { return t.text().titleSmall.withWeight(600); }, &window);
            break;
        default:
            label = new TextLabel(markup, AppTheme::light().text().bodySmall, &window);
            break;
        }
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The same text read as markup is narrower: the tags are shown only when plain.
        QLabel asMarkup(markup);
        // Set explicitly, so the comparison does not depend on QLabel guessing the format from the
        // text.
        asMarkup.setTextFormat(Qt::RichText);
        // With the same font, the difference in width can only come from the tags.
        asMarkup.setFont(label->font());
        QVERIFY(label->sizeHint().width() > asMarkup.sizeHint().width());
    }

    // The label is made once under the light theme and not touched again; its colour must change
    // when the dark theme is applied to the application.
    void levelAndToneFollowTheTheme()
    {
        QWidget window;
        auto* label = new TextLabel(QStringLiteral("Nom"), TextLevel::bodySmall, TextTone::variant, &window);
        const AppTheme light = AppTheme::light();
        QCOMPARE(label->palette().color(QPalette::WindowText), light.colors().onSurfaceVariant);
        QCOMPARE(label->font().pixelSize(), light.text().bodySmall.font.pixelSize());
        ThemeApplier::apply(*qApp, AppTheme::dark());
        QCOMPARE(label->palette().color(QPalette::WindowText), AppTheme::dark().colors().onSurfaceVariant);
        // The theme belongs to the whole application, and initTestCase() sets it only once for the
        // tests of this class.
        ThemeApplier::apply(*qApp, light);
    }

    // A wrapped label answers the heights it kept only while nothing they depend on has
    // changed: each change below must give the height a fresh label gives.
    void wrappedHeightFollowsItsInputs_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("text") << 0;
        QTest::newRow("font") << 1;
        QTest::newRow("contents margins") << 2;
        QTest::newRow("margin") << 3;
        QTest::newRow("indent") << 4;
        QTest::newRow("style sheet padding") << 5;
        QTest::newRow("frame") << 6;
    }
    void wrappedHeightFollowsItsInputs()
    {
        QFETCH(int, change);
        // Shared by the label under test and the fresh one, so both receive exactly the same
        // change.
        const auto apply = [change](QLabel* label) {
            switch (change) {
            case 0:
                // Four times the text needs more lines at each of the widths used.
                label->setText(label->text().repeated(4));
                break;
            case 1: {
                QFont font = label->font();
                font.setPixelSize(font.pixelSize() * 2);
                label->setFont(font);
                break;
            }
            case 2:
                // The right margin narrows the space for the text and the top margin adds height,
                // so both sides of the computation move.
                label->setContentsMargins(0, 30, 40, 0);
                break;
            case 3:
                label->setMargin(25);
                break;
            case 4:
                label->setIndent(60);
                break;
            case 5:
                label->setStyleSheet(QStringLiteral("QLabel { padding: 20px 30px; }"));
                break;
            default:
                label->setFrameStyle(QFrame::Box | QFrame::Plain);
                label->setLineWidth(12);
                break;
            }
        };
        const QString text = QStringLiteral("Vos données hébergées et chiffrées en France, partout, en sécurité.");
        QWidget window;
        auto* label = TextLabel::paragraph(text, TextLevel::bodyMedium, TextTone::standard, &window);
        // Polished first, as shown labels are: a style sheet then takes effect at once.
        label->ensurePolished();
        // Several widths, out of order, so that more than one kept height is in play when the
        // change comes.
        const QList<int> widths { 120, 200, 90 };
        QList<int> before;
        for (int width : widths)
            before << label->heightForWidth(width);
        // Asked again after two other widths, the first must still give its own height.
        QCOMPARE(label->heightForWidth(widths.first()), before.first());
        apply(label);

        // The fresh label is changed before it is first asked for a height, so it has no earlier
        // answer to fall back on and can serve as the reference.
        auto* fresh = TextLabel::paragraph(text, TextLevel::bodyMedium, TextTone::standard, &window);
        fresh->ensurePolished();
        apply(fresh);
        bool changed = false;
        for (int i = 0; i < widths.size(); ++i) {
            QCOMPARE(label->heightForWidth(widths.at(i)), fresh->heightForWidth(widths.at(i)));
            // One width that moves is enough: a change may leave the line count alone at another.
            changed = changed || label->heightForWidth(widths.at(i)) != before.at(i);
        }
        QVERIFY2(changed, "the change must move the wrapped height for this test to tell anything");
    }
};

// The moc include below is needed because the Q_OBJECT classes are declared in this source file
// and not in a header.
KORVANE_TEST(RowListHostTest)
KORVANE_TEST(TextLabelTest)

#include "row_list_test.moc"
