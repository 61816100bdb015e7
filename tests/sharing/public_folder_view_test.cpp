#include "features/sharing/application/public_download_store.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/presentation/public_folder_view.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "public_fixture.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;
using korvane::test::FakePublicLinks;
using korvane::test::PublicFixture;
using korvane::test::waitUntil;

namespace {

PublicFolderEntry viewEntry(const QString& name, bool folder)
{
    PublicFolderEntry entry;
    entry.name = name;
    entry.isFolder = folder;
    return entry;
}

QStringList tableNames(const QTableWidget* table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names.append(table->item(row, 0)->text());
    return names;
}

} // namespace

// The shared-folder view: its pure rules, then the page against the loopback service.
class PublicFolderViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theRowMenuListsOnlyWhatTheLinkAllows_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all, file") << true << true << true << false
                                   << QStringList { "Télécharger", "Renommer", "Supprimer" };
        QTest::newRow("all, folder") << true << true << true << true << QStringList { "Renommer", "Supprimer" };
        QTest::newRow("download only") << true << false << false << false << QStringList { "Télécharger" };
        QTest::newRow("delete only") << false << false << true << false << QStringList { "Supprimer" };
        QTest::newRow("nothing") << false << false << false << false << QStringList {};
    }

    void theRowMenuListsOnlyWhatTheLinkAllows()
    {
        QFETCH(bool, download);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        QFETCH(bool, folder);
        QFETCH(QStringList, expected);
        const PublicLinkRights rights { .download = download, .create = true, .comment = true, .edit = edit,
            .remove = remove };
        QCOMPARE(publicEntryMenuActions(rights, viewEntry(QStringLiteral("x"), folder)), expected);
    }

    void searchAndCount_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty keeps all") << "" << QStringList { "Docs", "Été 2024", "notes.md" };
        QTest::newRow("spaces only keep all") << "   " << QStringList { "Docs", "Été 2024", "notes.md" };
        QTest::newRow("case ignored") << "DOC" << QStringList { "Docs" };
        QTest::newRow("accented") << "été" << QStringList { "Été 2024" };
        QTest::newRow("trimmed") << " notes " << QStringList { "notes.md" };
        QTest::newRow("no match") << "zzz" << QStringList {};
    }

    void searchAndCount()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QList<PublicFolderEntry> entries { viewEntry("Docs", true), viewEntry("Été 2024", true),
            viewEntry("notes.md", false) };
        QStringList names;
        for (const PublicFolderEntry& entry : filterPublicEntries(entries, query))
            names.append(entry.name);
        QCOMPARE(names, expected);
        QCOMPARE(publicEntryCountText(0), QStringLiteral("0 éléments"));
        QCOMPARE(publicEntryCountText(1), QStringLiteral("1 élément"));
        QCOMPARE(publicEntryCountText(12), QStringLiteral("12 éléments"));
    }

    // The folder link opens on the share page as a table; a folder row opens the folder,
    // the breadcrumb goes back, the search narrows the rows and is cleared by a new folder.
    void aSharedFolderIsBrowsedFromThePage()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        QTemporaryDir downloads;
        const QString folder = downloads.path();
        const PublicPagesContext context { .datasource = fixture.remote.get(),
            .clock = &fixture.clock,
            .save = [folder](QString name, PublicDownloadFill fill) {
                return savePublicDownloadIn(folder, std::move(name), std::move(fill));
            },
            .go = {},
            .productWebsite = QUrl(QStringLiteral("https://korvane.example")) };
        PublicShareConsumerPage page(context, FakePublicLinks::folderToken);
        page.resize(1100, 700);
        page.show();
        QVERIFY(waitUntil([&] { return page.findChild<PublicFolderView*>() != nullptr; }));
        auto* view = page.findChild<PublicFolderView*>();
        QCOMPARE(tableNames(view->table()), QStringList({ "Docs", "Photos", "budget.csv", "notes.md" }));
        QVERIFY(view->findChild<QPushButton*>(QStringLiteral("public-crumb-0")));

        auto* search = view->findChild<QLineEdit*>();
        search->setText(QStringLiteral("BUD"));
        QCOMPARE(tableNames(view->table()), QStringList({ "budget.csv" }));
        search->clear();

        Q_EMIT view->table()->cellActivated(0, 0);
        QVERIFY(waitUntil([&] { return tableNames(view->table()) == QStringList({ "2024" }); }));
        QCOMPARE(page.findChild<PublicFolderView*>(), view);
        QCOMPARE(view->findChild<QPushButton*>(QStringLiteral("public-crumb-1"))->text(), QStringLiteral("Docs"));
        QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("public-crumb-1"))->isEnabled());
        QCOMPARE(view->menuActionsForRow(0), QStringList({ "Renommer", "Supprimer" }));

        view->findChild<QPushButton*>(QStringLiteral("public-crumb-0"))->click();
        QVERIFY(waitUntil([&] { return view->table()->rowCount() == 4; }));
        QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("public-crumb-1")));
    }

    void actionsTheLinkRefusesAreNotOffered()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        fixture.links.links[FakePublicLinks::folderToken].metadata.insert(
            "permissions", QJsonObject { { "canView", true } });
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        PublicFolderView view(cubit);
        view.show();
        for (QPushButton* button : view.findChildren<QPushButton*>()) {
            if (!button->objectName().startsWith(QStringLiteral("public-crumb")))
                QVERIFY2(!button->isVisible(), qPrintable(button->text()));
        }
        QVERIFY(view.menuActionsForRow(2).isEmpty());
    }
};

KORVANE_TEST(PublicFolderViewTest)

#include "public_folder_view_test.moc"
