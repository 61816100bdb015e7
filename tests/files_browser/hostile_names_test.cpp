/*
 * Runs the files page against a fake drive whose names hold a direction override, a line break,
 * nothing but blanks, or hundreds of letters in a row. Before each case a new fixture is started,
 * its tree filled and the page shown, and the ids handed out by the tree are kept to find items
 * again. The tests then read texts and sizes from the widgets, and look at the requests recorded
 * by the service to see which id or name was sent. Most steps finish later than the call that
 * starts them, so results are polled with waitUntil.
 */
#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_dialog.h"
#include "features/files/presentation/breadcrumbs_bar.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_grid_view.h"
#include "features/files/presentation/files_list_view.h"
#include "features/files/presentation/inline_rename_field.h"
#include "features/files/presentation/item_card.h"
#include "features/files/presentation/text_input_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "page_fixture.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolTip>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Names a service or another user could give: each reads otherwise than it is when shown
// as it is written.
const QString kOverridden = QStringLiteral("photo\u202Egpj.exe"); // reads "photoexe.jpg"
// The line break is expected to show as one space: "Compta 2026".
const QString kTwoLines = QStringLiteral("Compta\n2026");
// Three spaces, expected in the list as three U+2423 marks, one for each.
const QString kBlank = QStringLiteral("   ");
// With its extension it has 244 characters and no blank, so plain word wrapping finds no place to
// break it.
const QString kLong = QString(240, QLatin1Char('z')) + QStringLiteral(".pdf");

// Rejects control characters below U+0020, the embeddings and overrides U+202A to U+202E, the
// isolates U+2066 to U+2069 and the right-to-left mark U+200F. A text that is empty or all blanks
// fails too, so kBlank is refused as written but passes once shown as U+2423 marks.
bool readsPlainly(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200F)
            return false;
    }
    return !text.trimmed().isEmpty();
}

} // namespace

// Names from the service on the browser's real widgets, against the fake service: shown as
// they read, sent back as they are.
class HostileNamesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageFixture> f;
    // These ids come from the fake tree and are set again by init for each case. Tests look items
    // up by them because the shown name can differ from the stored one.
    QString m_overriddenId;
    QString m_twoLinesId;
    QString m_longId;
    QString m_longFolderId;

    // Searches the items loaded at the time of the call and returns a copy. An unknown id gives a
    // default item with an empty id, which the deletion test uses to see that the file has left
    // the list.
    DriveItem itemWithId(const QString& id) const
    {
        for (const DriveItem& item : f->files->loaded()->items) {
            if (item.id == id)
                return item;
        }
        return {};
    }

    // Goes from id to stored name to shown name, then looks for the row with that text. It
    // therefore needs shown names to be unique within the open folder, and gives -1 when no row
    // matches.
    int rowWithId(const QString& id) const
    {
        for (int row = 0; row < f->rows()->model()->rowCount(); ++row) {
            if (f->rows()->model()->index(row, 0).data().toString() == displayName(itemWithId(id).name))
                return row;
        }
        return -1;
    }

private Q_SLOTS:
    // QtTest calls this before each test and each data row, so a rename or a deletion in one case
    // does not reach the next.
    void init()
    {
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
        m_overriddenId = f->tree->addFile(f->tree->rootId(), kOverridden, QStringLiteral("image/jpeg"), 1200);
        m_twoLinesId = f->tree->addFolder(f->tree->rootId(), kTwoLines);
        f->tree->addFolder(m_twoLinesId, kBlank);
        m_longFolderId = f->tree->addFolder(f->tree->rootId(), QString(250, QLatin1Char('D')));
        m_longId = f->tree->addFile(f->tree->rootId(), kLong, QStringLiteral("application/pdf"), 10);
        // The tree is filled before the drive is selected, so its listing has the names in place.
        // Seeing "photogpj.exe", the name without its override, tells that the rows have arrived.
        f->showPage();
        f->selectDrive();
        QVERIFY(waitUntil([&] { return f->shownNames().contains(QStringLiteral("photogpj.exe")); }));
    }
    // Runs after each case, including one that a failed check ended early.
    void cleanup() { f.reset(); }

    // The list, its accessible texts and the grid's cards read the names plainly; an open
    // folder's title and crumbs too, and a name of blanks shows them.
    void listsTitlesAndCrumbsReadPlainly()
    {
        for (const QString& name : f->shownNames())
            QVERIFY2(readsPlainly(name), qPrintable(name));
        QVERIFY(f->shownNames().contains(QStringLiteral("Compta 2026")));
        const QModelIndex overridden = f->rows()->model()->index(rowWithId(m_overriddenId), 0);
        QCOMPARE(overridden.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Fichier, photogpj.exe"));
        QCOMPARE(ItemCard::accessibleLabel(itemWithId(m_overriddenId)), QStringLiteral("Fichier, photogpj.exe"));

        const QRect rect = f->rows()->visualRect(f->rows()->model()->index(rowWithId(m_twoLinesId), 0));
        // Aims a quarter of the width right of the centre: in a row 800 wide, near x = 600. The
        // wait below shows that a click there opens the folder.
        const QPoint at = rect.center() + QPoint(rect.width() / 4, 0);
        QTest::mouseClick(f->rows()->viewport(), Qt::LeftButton, {}, at);
        // The opened folder holds only kBlank, so a list of exactly this one row also proves that
        // the root's rows are gone.
        QVERIFY(waitUntil([&] { return f->shownNames() == QStringList { QStringLiteral("\u2423\u2423\u2423") }; }));
        QCOMPARE(f->page->findChild<QLabel*>("folderTitle")->text(), QStringLiteral("Compta 2026"));
        QCOMPARE(f->page->findChild<QLabel*>("folderTitle")->toolTip(), QStringLiteral("Compta 2026"));
        QAbstractButton* crumb = nullptr;
        QVERIFY(waitUntil([&] { return (crumb = f->page->findChild<QAbstractButton*>("crumb1")) != nullptr; }));
        QCOMPARE(crumb->text(), QStringLiteral("Compta 2026"));
        QCOMPARE(crumb->toolTip(), QStringLiteral("Compta 2026"));
    }

    // The tooltip of a long name, in the list and on a grid card, wraps within the screen.
    void aLongNameTooltipStaysOnTheScreen()
    {
        // Sends the help event directly instead of waiting for the pointer to rest. Qt draws
        // tooltips in a private top-level label, so it can only be recognised by its class name;
        // the result is null when none is visible.
        const auto tipAt = [](QWidget* target, QPoint at) -> const QLabel* {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &help);
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->inherits("QTipLabel") && widget->isVisible())
                    return qobject_cast<QLabel*>(widget);
            }
            return nullptr;
        };
        const int screenWidth = f->page->screen()->geometry().width();
        const QRect row = f->rows()->visualRect(f->rows()->model()->index(rowWithId(m_longId), 0));
        const QLabel* tip = tipAt(f->rows()->viewport(), QPoint(row.left() + 160, row.center().y()));
        QVERIFY(tip);
        // U+200B is an invisible break opportunity that lets a name without blanks wrap. It is
        // removed so that only the readable characters are compared.
        QCOMPARE(QString(tip->text()).remove(QChar(0x200B)), displayName(kLong));
        QVERIFY2(tip->width() <= screenWidth, qPrintable(QString::number(tip->width())));

        f->viewMode.toggle();
        FilesGridView* grid = nullptr;
        // The card's rectangle must not be empty before going on, since the point to aim at is
        // computed from it.
        QVERIFY(waitUntil([&] {
            grid = f->page->findChild<FilesGridView*>();
            return grid && grid->isVisible() && !grid->cardRect(m_longId).isEmpty();
        }));
        const QRect card = grid->cardRect(m_longId);
        // The name's place is worked out from the card's rectangle at compact density, so the
        // event hits the name only while the grid lays out its cards the same way.
        const ItemCard::Geometry geometry = ItemCard::geometry(QRectF(card), ItemCardDensity::compact, {});
        tip = tipAt(grid->viewport(), geometry.name.center().toPoint());
        QVERIFY(tip);
        QCOMPARE(QString(tip->text()).remove(QChar(0x200B)), QStringLiteral("Fichier, ") + displayName(kLong));
        QVERIFY2(tip->width() <= screenWidth, qPrintable(QString::number(tip->width())));
        QToolTip::hideText();
    }

    // A folder's name too long for the header is cut with "…" there, whole in its tooltip.
    void aLongFolderTitleIsCut()
    {
        const QString name = QString(250, QLatin1Char('D'));
        const QRect rect = f->rows()->visualRect(f->rows()->model()->index(rowWithId(m_longFolderId), 0));
        const QPoint at = rect.center() + QPoint(rect.width() / 4, 0);
        QTest::mouseClick(f->rows()->viewport(), Qt::LeftButton, {}, at);
        QLabel* title = nullptr;
        // The tooltip carries the whole name, so matching it tells that the title now belongs to
        // the opened folder before its cut text is measured.
        QVERIFY(waitUntil([&] {
            title = f->page->findChild<QLabel*>("folderTitle");
            return title && title->isVisible() && title->toolTip().remove(QChar(0x200B)) == name;
        }));
        QVERIFY(waitUntil([&] { return title->text().endsWith(QChar(0x2026)); }));
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->contentsRect().width());
        QVERIFY(f->page->rect().contains(QRect(title->mapTo(f->page.get(), QPoint(0, 0)), title->size())));
    }

    // The confirmation quotes the name as it reads, cut in its middle when long and
    // wrapped within the window; what is deleted is the item, by its id.
    void deletionQuotesTheNameAsItReads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("override") << kOverridden;
        QTest::newRow("long, no blank") << kLong;
    }
    void deletionQuotesTheNameAsItReads()
    {
        QFETCH(QString, name);
        // QtTest runs the _data function before init, when the ids of this case do not exist yet.
        // The row therefore carries the name and the id is chosen here.
        const QString id = name == kOverridden ? m_overriddenId : m_longId;
        f->page->actions().onItemAction(itemWithId(id), ItemAction::remove);
        AppDialog* dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = f->page->window()->findChild<AppDialog*>()) && dialog->isVisible(); }));
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        // quotedName builds the expected text, so an override it let through would stand on both
        // sides and compare equal. The separate check for U+202E below covers that.
        QCOMPARE(title->text().remove(QChar(0x200B)),
            QStringLiteral("Supprimer \"%1\"?").arg(QString(quotedName(name)).remove(QChar(0x200B))));
        QVERIFY(!title->text().contains(QChar(0x202E)));
        // The title and the buttons under it stay within the window.
        const auto within = [&](QWidget* widget) {
            const QRect shown(widget->mapTo(f->page->window(), QPoint(0, 0)), widget->size());
            return f->page->window()->rect().contains(shown);
        };
        QVERIFY(within(title));
        for (QWidget* action : dialog->actions())
            QVERIFY(within(action));
        // Measures the text wrapped at the title's width: a run that cannot be broken would come
        // out wider than the space for it.
        QVERIFY(title->fontMetrics().boundingRect(title->rect(), Qt::TextWordWrap, title->text()).width()
            <= title->contentsRect().width());
        // The confirming button is the last of the dialog's actions, so a change in their order
        // would make this click do something else.
        static_cast<QAbstractButton*>(dialog->actions().last())->click();
        // An empty id here means the file is no longer in the loaded list. The request is awaited
        // separately, as its recording need not coincide with that change.
        QVERIFY(waitUntil([&] { return itemWithId(id).id.isEmpty(); }));
        QList<RecordedRequest> deletions;
        QVERIFY(waitUntil([&] {
            deletions = f->files->service.requestsTo("DELETE", "/api/v1/drives/d1/items/:id");
            return !deletions.isEmpty();
        }));
        // The pattern above matches a deletion of any item in the drive; the count and the full
        // path tie it to this one id.
        QCOMPARE(deletions.size(), 1);
        QCOMPARE(deletions.first().path, QStringLiteral("/api/v1/drives/d1/items/") + id);
    }

    // The rename field shows the override as a mark, so the name reads in the order of its
    // characters while it is edited. Enter without a change closes the field and sends
    // nothing; a changed name is sent without marks or direction controls, typed or pasted
    // ones included.
    void renameShowsHiddenCharacters_data()
    {
        // typed replaces the first five characters, or the whole name when replaceAll is set. An
        // empty typed leaves the text alone, and an empty sent means that no request is expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replaceAll");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QString>("sent");
        QTest::newRow("unchanged") << QString() << false << QStringLiteral("photo\uFFFDgpj.exe") << QString();
        // Only "photo" is replaced, so the field keeps the mark after "vacances", and the name
        // sent drops it: "vacancesgpj.exe".
        QTest::newRow("stem retyped, mark left")
            << QStringLiteral("vacances") << false << QStringLiteral("vacances\uFFFDgpj.exe") << QStringLiteral("vacancesgpj.exe");
        QTest::newRow("whole name typed") << QStringLiteral("Vacances été.jpg") << true << QStringLiteral("Vacances été.jpg")
                                          << QStringLiteral("Vacances été.jpg");
        // An override is no key a keyboard types: it comes pasted.
        QTest::newRow("override pasted")
            << QStringLiteral("doc\u202Efdp.exe") << true << QStringLiteral("doc\uFFFDfdp.exe") << QStringLiteral("docfdp.exe");
    }
    void renameShowsHiddenCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(bool, replaceAll);
        QFETCH(QString, shownAfter);
        QFETCH(QString, sent);
        const DriveItem item = itemWithId(m_overriddenId);
        // F2 acts on the selection, so the item has to be selected before the key is pressed.
        f->page->selection().toggle(item);
        QTest::keyClick(f->page.get(), Qt::Key_F2);
        auto* list = f->page->findChildren<FilesListView*>().value(0);
        QVERIFY(list);
        QVERIFY(waitUntil([&] { return list->renameField() && list->renameField()->isVisible(); }));
        QLineEdit* edit = list->renameField()->editor();
        QCOMPARE(edit->text(), QStringLiteral("photo\uFFFDgpj.exe"));
        // The field opens with the stem selected, mark included, and the extension left out.
        QCOMPARE(edit->selectedText(), QStringLiteral("photo\uFFFDgpj"));
        QVERIFY(edit->toolTip().contains(QChar(0xFFFD)));
        // Replaces that first selection: five characters cover "photo" and stop just before the
        // mark.
        if (replaceAll)
            edit->selectAll();
        else
            edit->setSelection(0, 5);
        if (typed.contains(QChar(0x202E))) {
            QApplication::clipboard()->setText(typed);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (!typed.isEmpty()) {
            // The key events of QtTest carry Latin-1 only: an accent goes in as an input
            // method would put it.
            for (const QChar c : typed) {
                // The first character replaces the selection and the next ones go in at the
                // cursor, so key clicks and insert calls can alternate within one name.
                if (c.unicode() < 0x80)
                    QTest::keyClick(edit, c.toLatin1());
                else
                    edit->insert(QString(c));
            }
        }
        QCOMPARE(edit->text(), shownAfter);
        QTest::keyClick(edit, Qt::Key_Return);
        const auto renames = [&] { return f->files->service.requestsTo("PATCH", "/api/v1/drives/d1/items/:id"); };
        // A request that must not happen cannot be awaited. The field closing shows that Return
        // was handled, then 50 ms are left for a late PATCH to appear.
        if (sent.isEmpty()) {
            QVERIFY(waitUntil([&] { return !list->renameField(); }));
            QTest::qWait(50);
            QVERIFY(renames().isEmpty());
            return;
        }
        QVERIFY(waitUntil([&] { return !renames().isEmpty(); }));
        QCOMPARE(renames().size(), 1);
        // The whole body is compared, so a key sent besides the name would fail too.
        QCOMPARE(renames().first().jsonObject(), (QJsonObject { { "name", sent } }));
    }

    // The dialog of the details panel opens on the same marks; confirmed unchanged, it gives
    // back the real name, never the marked one.
    void renameDialogKeepsTheRealNameUnchanged()
    {
        AppDialog* dialog = TextInputDialog::open(
            f->page.get(), QStringLiteral("Renommer"), QStringLiteral("Nouveau nom"), QStringLiteral("Renommer"), kOverridden);
        QVariant result;
        // A dialog closed without a value leaves result invalid, so the wait below runs out
        // instead of taking a dismissal for an answer.
        connect(dialog, &AppDialog::finished, this,
            [&](const std::optional<QVariant>& value) { result = value.value_or(QVariant()); });
        auto* field = dialog->findChild<AppTextField*>(QStringLiteral("textInputField"));
        QCOMPARE(field->text(), QStringLiteral("photo\uFFFDgpj.exe"));
        dialog->findChild<QAbstractButton*>(QStringLiteral("textInputConfirm"))->click();
        QVERIFY(waitUntil([&] { return result.isValid(); }));
        QCOMPARE(result.toString(), kOverridden);

        dialog = TextInputDialog::open(
            f->page.get(), QStringLiteral("Renommer"), QStringLiteral("Nouveau nom"), QStringLiteral("Renommer"), kOverridden);
        // Cleared so that the wait cannot be satisfied by the first dialog's answer.
        result = {};
        connect(dialog, &AppDialog::finished, this,
            [&](const std::optional<QVariant>& value) { result = value.value_or(QVariant()); });
        field = dialog->findChild<AppTextField*>(QStringLiteral("textInputField"));
        // Typing over "photo" leaves the mark in the field. Since the text now differs from the
        // one it opened with, the result is the edited text without the mark, not the real name
        // with its override.
        field->lineEdit()->setSelection(0, 5);
        QTest::keyClicks(field->lineEdit(), QStringLiteral("photo2"));
        dialog->findChild<QAbstractButton*>(QStringLiteral("textInputConfirm"))->click();
        QVERIFY(waitUntil([&] { return result.isValid(); }));
        QCOMPARE(result.toString(), QStringLiteral("photo2gpj.exe"));
    }
};

KORVANE_TEST(HostileNamesTest)
#include "hostile_names_test.moc"
