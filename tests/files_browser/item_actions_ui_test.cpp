#include "design_system/controls/app_dialog.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_grid_view.h"
#include "features/files/presentation/files_list_view.h"
#include "features/files/presentation/inline_rename_field.h"
#include "features/files/presentation/move_item_dialog.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "page_fixture.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

int rowOf(QListView* rows, const QString& name)
{
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        if (rows->model()->index(row, 0).data().toString() == name)
            return row;
    }
    return -1;
}

QStringList menuLabels(QWidget* window)
{
    QStringList labels;
    auto* popup = window->findChild<ActionMenuPopup*>();
    if (!popup || !popup->isVisible())
        return labels;
    for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
        if (!entry->isHidden())
            labels.append(entry->text());
    }
    return labels;
}

QWidget* folderRowNamed(QWidget* tree, const QString& folderName)
{
    for (QWidget* row : tree->findChildren<QWidget*>(QStringLiteral("moveFolderRow"))) {
        if (row->accessibleName() == folderName && !row->isHidden())
            return row;
    }
    return nullptr;
}

} // namespace

// Menus, in-place renaming and the destination picker on real widgets, against the
// fake service.
class ItemActionsUiTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageFixture> f;

    bool openPage()
    {
        f->showPage();
        f->selectDrive();
        return waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Documents")) >= 0; });
    }

    DriveItem itemNamed(const QString& name) const
    {
        for (const DriveItem& item : f->files->loaded()->items) {
            if (item.name == name)
                return item;
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void renameFieldPreselectsTheStem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        QTest::newRow("two dots") << "archive.tar.gz"
                                  << "archive.tar";
        QTest::newRow("leading dot") << ".env"
                                     << ".env";
        QTest::newRow("no dot") << "README"
                                << "README";
    }
    void renameFieldPreselectsTheStem()
    {
        QFETCH(QString, name);
        QFETCH(QString, selected);
        InlineRenameField field(name);
        QCOMPARE(field.editor()->selectedText(), selected);
    }

    // What the field refuses sends nothing and keeps it open with the reason.
    void renameFieldValidatesLikeTheDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("submitted");
        QTest::addColumn<bool>("refused");
        QTest::newRow("path separator") << "a/b"
                                        << "" << true;
        QTest::newRow("dot dot") << ".."
                                 << "" << true;
        QTest::newRow("empty") << ""
                               << "" << true;
        QTest::newRow("spaces only") << "   "
                                     << "" << true;
        QTest::newRow("unchanged") << "notes.pdf"
                                   << "" << true;
        QTest::newRow("unchanged with spaces") << "  notes.pdf "
                                               << "" << true;
        QTest::newRow("trimmed new name") << "  rapport.pdf  "
                                          << "rapport.pdf" << false;
    }
    void renameFieldValidatesLikeTheDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, submitted);
        QFETCH(bool, refused);
        QWidget host;
        auto* field = new InlineRenameField(QStringLiteral("notes.pdf"), &host);
        host.show();
        QSignalSpy submits(field, &InlineRenameField::submitted);
        QSignalSpy cancels(field, &InlineRenameField::cancelled);
        field->editor()->setText(typed);
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QCOMPARE(cancels.size(), 0);
        if (refused) {
            QCOMPARE(submits.size(), 0);
            QVERIFY(!field->message().isEmpty());
            QVERIFY(!field->isFinished());
        } else {
            QCOMPARE(submits.size(), 1);
            QCOMPARE(submits.first().at(0).toString(), submitted);
        }
    }

    void renameFieldReportsOnce()
    {
        QWidget host;
        auto* field = new InlineRenameField(QStringLiteral("notes.pdf"), &host);
        auto* other = new QLineEdit(&host);
        host.show();
        QApplication::setActiveWindow(&host);
        field->editor()->setFocus();
        QSignalSpy submits(field, &InlineRenameField::submitted);
        QSignalSpy cancels(field, &InlineRenameField::cancelled);
        field->editor()->setText(QStringLiteral("rapport.pdf"));
        QTest::keyClick(field->editor(), Qt::Key_Return);
        other->setFocus();
        QTest::keyClick(field->editor(), Qt::Key_Escape);
        QCOMPARE(submits.size(), 1);
        QCOMPARE(cancels.size(), 0);
    }

    void menuStaysInsideTheWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QRect>("expected");
        const int item = int(ActionMenuPopup::Kind::Item);
        const int selection = int(ActionMenuPopup::Kind::Selection);
        QTest::newRow("room enough") << item << QPoint(100, 100) << 3 << QRect(100, 100, 280, 148);
        QTest::newRow("bottom-right corner") << item << QPoint(790, 590) << 3 << QRect(512, 444, 280, 148);
        QTest::newRow("taller than the window") << item << QPoint(10, 10) << 19 << QRect(10, 8, 280, 584);
        QTest::newRow("selection, loading") << selection << QPoint(700, 580) << -1 << QRect(492, 512, 300, 80);
        QTest::newRow("selection, taller than the window")
            << selection << QPoint(0, 300) << 14 << QRect(8, 8, 300, 584);
    }
    void menuStaysInsideTheWindow()
    {
        QFETCH(int, kind);
        QFETCH(QPoint, pointer);
        QFETCH(int, entries);
        QFETCH(QRect, expected);
        const std::optional<int> count = entries < 0 ? std::nullopt : std::optional<int>(entries);
        QCOMPARE(ActionMenuPopup::placeCard(ActionMenuPopup::Kind(kind), pointer, QSize(800, 600), count), expected);
    }

    // A right "comment" shows no entry that needs "edit"; a failed lookup keeps the
    // entries that need nothing, after the loading form.
    void itemMenuFollowsTheRight_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("manage") << FakeResponse::data(QJsonObject { { "effectivePermission", "MANAGE" } }).withDelay(30)
                                << QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité",
                                       "Renommer", "Deplacer vers...", "Dupliquer", "Copier vers...", "Supprimer" };
        QTest::newRow("comment")
            << FakeResponse::data(QJsonObject { { "effectivePermission", "COMMENT" } }).withDelay(30)
            << QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité" };
        QTest::newRow("403") << FakeResponse::error(403, "Interdit").withDelay(30)
                             << QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité" };
        QTest::newRow("unreadable") << FakeResponse::data(QJsonObject { { "effectivePermission", true } }).withDelay(30)
                                    << QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité" };
    }
    void itemMenuFollowsTheRight()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, labels);
        QVERIFY(openPage());
        f->files->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/:id/shares/resolved"), answer);
        f->page->actions().showItemOrSelectionMenu(
            itemNamed(QStringLiteral("Documents")), f->page->mapToGlobal(QPoint(50, 50)));
        auto* popup = f->page->window()->findChild<ActionMenuPopup*>();
        QVERIFY(popup);
        QVERIFY(popup->isLoading());
        QVERIFY(popup->findChild<QWidget*>(QStringLiteral("menuLoading")));
        QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
        QCOMPARE(menuLabels(f->page->window()), labels);
    }

    // Right-clicking an item outside a selection of two opens that item's menu; on one
    // of them, the selection's.
    void selectionOrItemMenu()
    {
        QVERIFY(openPage());
        SelectionCubit& selection = f->page->selection();
        selection.toggle(itemNamed(QStringLiteral("Documents")));
        selection.toggle(itemNamed(QStringLiteral("Rapport annuel.pdf")));
        f->page->actions().showItemOrSelectionMenu(
            itemNamed(QStringLiteral("Plage.jpg")), f->page->mapToGlobal(QPoint(40, 40)));
        QVERIFY(waitUntil([&] { return menuLabels(f->page->window()).contains(QStringLiteral("Renommer")); }));
        f->page->window()->findChild<ActionMenuPopup*>()->dismiss();
        QVERIFY(waitUntil([&] { return !f->page->window()->findChild<ActionMenuPopup*>(); }));

        f->page->actions().showItemOrSelectionMenu(
            itemNamed(QStringLiteral("Documents")), f->page->mapToGlobal(QPoint(40, 40)));
        QVERIFY(waitUntil([&] { return !menuLabels(f->page->window()).isEmpty(); }));
        QCOMPARE(menuLabels(f->page->window()),
            (QStringList { "Afficher les détails", "Déplacer 2 éléments vers…", "Copier vers...", "Copier (Ctrl+C)",
                "Supprimer 2 éléments", "Quitter la sélection" }));
        QCOMPARE(selection.count(), 2);
    }

    // The page as a user leaves it: the grid was shown once, then the list again, and a
    // click gave the rows the focus.
    QListView* listAfterGridWithFocusOn(const QString& name)
    {
        f->viewMode.toggle();
        if (!waitUntil([&] { return f->page->findChild<FilesGridView*>()->isVisible(); }))
            return nullptr;
        f->viewMode.toggle();
        QListView* rows = f->rows();
        if (!waitUntil([&] { return rows->isVisible(); }))
            return nullptr;
        f->page->activateWindow();
        const QRect rect = rows->visualRect(rows->model()->index(rowOf(rows, name), 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
        return rows;
    }

    // F2 and the item menu's "Renommer" each start a rename in the list whose field keeps
    // the focus (the hidden grid opens no field of its own to take it away); once the
    // rename is done the list's rows have the focus again.
    void renameStartsInTheList_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("F2") << false;
        QTest::newRow("Renommer") << true;
    }
    void renameStartsInTheList()
    {
        QFETCH(bool, fromMenu);
        QVERIFY(openPage());
        QListView* rows = listAfterGridWithFocusOn(QStringLiteral("Projets 2026"));
        QVERIFY(rows && rows->hasFocus());
        if (fromMenu) {
            f->page->actions().showItemOrSelectionMenu(
                itemNamed(QStringLiteral("Projets 2026")), rows->mapToGlobal(QPoint(40, 40)));
            QVERIFY(waitUntil([&] { return menuLabels(f->page->window()).contains(QStringLiteral("Renommer")); }));
            for (QAbstractButton* entry : f->page->window()->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
                if (entry->text() == QStringLiteral("Renommer") && !entry->isHidden())
                    entry->click();
            }
        } else {
            QTest::keyClick(rows, Qt::Key_F2);
        }
        auto* list = f->page->findChild<FilesListView*>();
        QVERIFY(waitUntil([&] { return list->renameField() && list->renameField()->editor()->hasFocus(); }));
        QVERIFY(!f->page->findChild<FilesGridView*>()->renameField());
        QCoreApplication::processEvents();
        QVERIFY(list->renameField() && list->renameField()->isVisible());

        QLineEdit* edit = list->renameField()->editor();
        edit->setText(QStringLiteral("Projets 2027"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return rowOf(rows, QStringLiteral("Projets 2027")) >= 0; }));
        QVERIFY(rows->hasFocus());
    }

    // The keys the help lists, typed with the focus on the rows.
    void listKeysWithTheFocusOnTheRows()
    {
        QVERIFY(openPage());
        QListView* rows = listAfterGridWithFocusOn(QStringLiteral("Documents"));
        QVERIFY(rows && rows->hasFocus());
        const int documents = rowOf(rows, QStringLiteral("Documents"));
        QCOMPARE(rows->currentIndex().row(), documents);

        // Arrows move the current row, drawn with its focus ring.
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->currentIndex().row(), documents + 1);
        QVERIFY(rows->window()->testAttribute(Qt::WA_KeyboardFocusChange));
        QTest::keyClick(rows, Qt::Key_Up);
        QCOMPARE(rows->currentIndex().row(), documents);

        // Échap clears the selection; Suppr asks before deleting the selected item.
        QCOMPARE(f->page->selection().count(), 1);
        QTest::keyClick(rows, Qt::Key_Escape);
        QCOMPARE(f->page->selection().count(), 0);
        QTest::keyClick(rows, Qt::Key_Space);
        QCOMPARE(f->page->selection().count(), 1);
        QTest::keyClick(rows, Qt::Key_Delete);
        QVERIFY(waitUntil([&] { return f->page->window()->findChild<AppDialog*>() != nullptr; }));
        f->page->window()->findChild<AppDialog*>()->dismiss();
    }

    // F2 opens the field on the only selected item; Enter renames it on the service.
    void renameInPlaceFromTheKeyboard()
    {
        QVERIFY(openPage());
        f->page->selection().toggle(itemNamed(QStringLiteral("Plage.jpg")));
        QTest::keyClick(f->page.get(), Qt::Key_F2);
        auto* list = f->page->findChild<FilesListView*>();
        QVERIFY(waitUntil([&] { return list->renameField() && list->renameField()->isVisible(); }));
        QLineEdit* edit = list->renameField()->editor();
        QCOMPARE(edit->selectedText(), QStringLiteral("Plage"));
        edit->setText(QStringLiteral("a/b"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(list->renameField() && !list->renameField()->message().isEmpty());
        edit->setText(QStringLiteral("Plage de sable.jpg"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Plage de sable.jpg")) >= 0; }));
        const QList<RecordedRequest> patches = f->files->service.requestsTo("PATCH", "/api/v1/drives/d1/items/:id");
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().jsonObject(), (QJsonObject { { "name", "Plage de sable.jpg" } }));
        QCOMPARE(f->page->selection().count(), 0);
    }

    // Two selected folders are greyed with the current one; their sub-folders are out of
    // reach; a folder behind more than 100 files is still offered.
    void moveDialogGreysEveryMovingFolder()
    {
        FakeDriveTree tree(QStringLiteral("d9"));
        const QString a = tree.addFolder(tree.rootId(), QStringLiteral("A"));
        const QString b = tree.addFolder(tree.rootId(), QStringLiteral("B"));
        const QString here = tree.addFolder(tree.rootId(), QStringLiteral("Ici"));
        const QString c = tree.addFolder(tree.rootId(), QStringLiteral("C"));
        tree.addFolder(a, QStringLiteral("Sous A"));
        const QString c1 = tree.addFolder(c, QStringLiteral("C1"));
        const QString c2 = tree.addFolder(c1, QStringLiteral("C2"));
        for (int i = 0; i < 120; ++i)
            tree.addFile(tree.rootId(), QStringLiteral("f%1").arg(i), "text/plain", 1);
        tree.addFolder(tree.rootId(), QStringLiteral("Apres cent"));
        tree.addFolder(c2, QStringLiteral("Trop profond"));
        FakeService service;
        QVERIFY(service.start());
        tree.serve(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC));
        FilesRemoteDatasource remote(client, clock);
        FilesRepositoryImpl files(remote, clock);

        MoveFolderTree view(files, MoveDestinationRequest { "d9", here, { a, b } });
        view.resize(420, 380);
        view.show();
        QVERIFY(waitUntil([&] { return folderRowNamed(&view, QStringLiteral("Apres cent")); }));
        for (const QString& name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Ici") }) {
            QWidget* row = folderRowNamed(&view, name);
            QVERIFY2(row->property("disabledRow").toBool(), qPrintable(name));
            QVERIFY(!row->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand")));
            QTest::mouseClick(row, Qt::LeftButton);
            QVERIFY(!view.selectedId());
        }
        QVERIFY(!folderRowNamed(&view, QStringLiteral("Sous A")));

        // Tapping C selects it; again clears it.
        QSignalSpy selections(&view, &MoveFolderTree::selectionChanged);
        QTest::mouseClick(folderRowNamed(&view, QStringLiteral("C")), Qt::LeftButton);
        QCOMPARE(view.selectedId(), std::optional<QString>(c));
        QTest::mouseClick(folderRowNamed(&view, QStringLiteral("C")), Qt::LeftButton);
        QVERIFY(!view.selectedId());
        QCOMPARE(selections.size(), 2);

        // Three levels at most: C2 shows, without an expand button.
        folderRowNamed(&view, QStringLiteral("C"))->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand"))->click();
        QVERIFY(waitUntil([&] { return folderRowNamed(&view, QStringLiteral("C1")); }));
        folderRowNamed(&view, QStringLiteral("C1"))->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand"))->click();
        QVERIFY(waitUntil([&] { return folderRowNamed(&view, QStringLiteral("C2")); }));
        QVERIFY(
            !folderRowNamed(&view, QStringLiteral("C2"))->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand")));
    }

    void moveDialogShowsWhyTheRootFailed()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/api/v1/drives/d9/root", FakeResponse::error(503, "Indisponible"));
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC));
        FilesRemoteDatasource remote(client, clock);
        FilesRepositoryImpl files(remote, clock);
        MoveFolderTree view(files, MoveDestinationRequest { "d9", "x", {} });
        view.show();
        QVERIFY(waitUntil([&] { return view.findChild<QLabel*>(QStringLiteral("moveTreeErrorText")); }));
        QVERIFY(
            view.findChild<QLabel*>(QStringLiteral("moveTreeErrorText"))->text().startsWith("Erreur de chargement : "));
    }
};

KORVANE_TEST(ItemActionsUiTest)
#include "item_actions_ui_test.moc"
