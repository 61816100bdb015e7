/*
 * Checks how a user's right on an item is read from the server, cached, reduced to the weakest one
 * over a selection and used to filter menu entries; the last test covers the in-app clipboard. A
 * right travels as an optional SharePermission: without a value it grants nothing, and as a
 * requirement it asks for nothing. The cubit tests script the resolve route, run one resolution to
 * its end and then look at the cubit's state, and often at the number of requests, which tells
 * whether the cache or an early stop did its work.
 */
#include "features/files/application/files_clipboard.h"
#include "features/files/application/item_action.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files/application/selection_permission_cubit.h"
#include "features/files/domain/permission_rules.h"
#include "files_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

using Permission = std::optional<SharePermission>;
using WeakestRight = korvane::SelectionPermissionState;
using FakeResponses = QList<korvane::test::FakeResponse>;
// Rows carry these two types as columns, and Qt does not know them by itself. The list of
// responses needs no line here, since Qt handles a QList of a known type.
Q_DECLARE_METATYPE(Permission)
Q_DECLARE_METATYPE(WeakestRight)

namespace {

// The drive is fixed and only the item id is open, so a request for another drive would not match
// this route.
const QString kResolved = QStringLiteral("/api/v1/drives/d1/items/:itemId/shares/resolved");

DriveItem itemNamed(const QString& id, const QString& name, bool folder = false, const QString& mime = {})
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = name;
    item.kind = folder ? ItemKind::Folder : ItemKind::File;
    // An empty mime argument leaves the type unset, which is not the same as a type that is an
    // empty string.
    if (!mime.isEmpty())
        item.mimeType = mime;
    return item;
}

// Applies the filter as a menu would: it takes the entries for the item, looks up the right each
// action requires and keeps those that the held right satisfies. The order of the entries is kept,
// so the tests check it too.
QStringList grantedLabels(const DriveItem& item, bool pinned, Permission held)
{
    QStringList labels;
    for (const ItemMenuEntry& entry : itemMenuEntriesFor(item, pinned)) {
        if (permissionSatisfies(held, requiredPermissionFor(entry.action)))
            labels.append(entry.label);
    }
    return labels;
}

} // namespace

// Which right the user holds, how the menus filter on it, and the in-app clipboard.
class ItemPermissionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FilesFixture> f;
    std::unique_ptr<PermissionCacheService> cache;

    // Each call gives a cubit with no state of its own over the shared cache. When a second cubit
    // answers without a request, the answer can only have come from the cache.
    std::unique_ptr<ItemPermissionCubit> itemCubit()
    {
        return std::make_unique<ItemPermissionCubit>(*f->client, *cache, f->clock);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<FilesFixture>();
        QVERIFY(f->start());
        // A new cache for each row matters because the rows of answers() and failures() all
        // resolve "i1": a right kept from an earlier row would hide the scripted response.
        cache = std::make_unique<PermissionCacheService>(f->clock);
    }

    void serverNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Permission>("expected");
        // Spaces around the name and its case are ignored, and the server's READ is the view right
        // here.
        QTest::newRow("read") << " read " << Permission(SharePermission::view);
        QTest::newRow("owner lower case") << "owner" << Permission(SharePermission::manage);
        QTest::newRow("write") << "WRITE" << Permission(SharePermission::edit);
        QTest::newRow("comment") << "Comment" << Permission(SharePermission::comment);
        // A name that is not recognised yields no right at all, never a lowest one by default.
        QTest::newRow("unknown grants nothing") << "SUPERUSER" << Permission();
        QTest::newRow("empty") << "" << Permission();
    }
    void serverNames()
    {
        QFETCH(QString, name);
        QFETCH(Permission, expected);
        QCOMPARE(sharePermissionFromServer(name), expected);
    }

    void satisfiesFollowsTheRanks()
    {
        const Permission edit = SharePermission::edit;
        // An entry that requires nothing is open to anyone; further down the same holds for a user
        // with no right.
        QVERIFY(permissionSatisfies(edit, std::nullopt));
        QVERIFY(permissionSatisfies(edit, SharePermission::view));
        QVERIFY(permissionSatisfies(edit, SharePermission::edit));
        // The ranks rise from view through comment and edit to manage, and a right covers those
        // below it but none above.
        QVERIFY(!permissionSatisfies(edit, SharePermission::manage));
        QVERIFY(permissionSatisfies(std::nullopt, std::nullopt));
        QVERIFY(!permissionSatisfies(std::nullopt, SharePermission::view));
    }

    void itemMenuEntries_data()
    {
        QTest::addColumn<DriveItem>("item");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<Permission>("held");
        QTest::addColumn<QStringList>("labels");
        // Manage is the highest right, so nothing is filtered out. The office editing entry is
        // absent because the item is a folder, not because of the right.
        QTest::newRow("folder, manage") << itemNamed("a", "Dossier", true) << false
                                        << Permission(SharePermission::manage)
                                        << QStringList { "Ouvrir", "Sélectionner", "Afficher dans le dossier",
                                               "Afficher les détails", "Activité", "Renommer",
                                               "Toujours garder sur cet appareil", "Lien public", "Partager…",
                                               "Ajouter aux favoris", "Transférer la propriété", "Deplacer vers...",
                                               "Dupliquer", "Copier vers...", "Créer un raccourci", "Supprimer" };
        // Compared with the folder row, the public link, sharing and the transfer of ownership are
        // gone, as edit is not enough for them, while the editing entry appears for the office
        // type.
        QTest::newRow("office file, edit")
            << itemNamed(
                   "b", "b.docx", false, "application/vnd.openxmlformats-officedocument.wordprocessingml.document")
            << false << Permission(SharePermission::edit)
            << QStringList { "Ouvrir", "Sélectionner", "Afficher dans le dossier", "Afficher les détails", "Activité",
                   "Renommer", "Toujours garder sur cet appareil", "Editer (OnlyOffice / Collabora)",
                   "Ajouter aux favoris", "Deplacer vers...", "Dupliquer", "Copier vers...", "Créer un raccourci",
                   "Supprimer" };
        // For a pinned item the entry that keeps it on the device gives way to the one that
        // releases it. Both are open to a viewer.
        QTest::newRow("pinned pdf, view")
            << itemNamed("c", "c.pdf", false, "application/pdf") << true << Permission(SharePermission::view)
            << QStringList { "Ouvrir", "Sélectionner", "Afficher dans le dossier", "Afficher les détails", "Activité",
                   "Disponible en ligne uniquement", "Ajouter aux favoris" };
        // Comment opens no more entries than view does. The editing entry stays out even for a
        // Word document, since it requires edit.
        QTest::newRow("Word type in capitals, comment")
            << itemNamed("d", "d.doc", false, "APPLICATION/MSWORD") << false << Permission(SharePermission::comment)
            << QStringList { "Ouvrir", "Sélectionner", "Afficher dans le dossier", "Afficher les détails", "Activité",
                   "Toujours garder sur cet appareil", "Ajouter aux favoris" };
    }
    void itemMenuEntries()
    {
        QFETCH(DriveItem, item);
        QFETCH(bool, pinned);
        QFETCH(Permission, held);
        QFETCH(QStringList, labels);
        QCOMPARE(grantedLabels(item, pinned, held), labels);
    }

    void selectionMenuWithoutRightsKeepsTheFreeEntries()
    {
        QStringList labels;
        // Entries for a selection carry their required right themselves, whereas for a single item
        // it is looked up from the action.
        for (const SelectionMenuEntry& entry : selectionMenuEntriesFor(3)) {
            if (permissionSatisfies(std::nullopt, entry.required))
                labels.append(entry.label);
        }
        QCOMPARE(labels,
            (QStringList { "Afficher les détails", "Copier (Ctrl+C)", "Télécharger en ZIP", "Quitter la sélection" }));
        // This reads the unfiltered list, in which the move entry is second; the number of
        // selected items becomes part of its label.
        QCOMPARE(selectionMenuEntriesFor(3).at(1).label, QStringLiteral("Déplacer 3 éléments vers…"));
    }

    // Served from the cache for less than 60 s, asked again from 60 s on.
    void cachedPermissionExpiresAtSixtySeconds()
    {
        f->service.on("GET", kResolved, FakeResponse::data(QJsonObject { { "effectivePermission", "EDIT" } }));
        auto first = itemCubit();
        runTask(first->resolve("d1", "i1"));
        QCOMPARE(f->service.requests().size(), 1);
        // 59.9 s after the first answer the entry is still valid, so the request count stays at 1.
        f->clock.advanceMsecs(59'900);
        auto second = itemCubit();
        runTask(second->resolve("d1", "i1"));
        QCOMPARE(f->service.requests().size(), 1);
        QCOMPARE(std::get<ItemPermissionLoaded>(second->state()).permission, Permission(SharePermission::edit));
        // The age is now 59'900 + 100 = 60'000 ms, the first instant at which the entry no longer
        // counts. The read at 59.9 s did not extend its life.
        f->clock.advanceMsecs(100);
        auto third = itemCubit();
        runTask(third->resolve("d1", "i1"));
        QCOMPARE(f->service.requests().size(), 2);
    }

    void answers_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<Permission>("permission");
        QTest::addColumn<QString>("ancestor");
        QTest::newRow("wrapped in data") << FakeResponse::data(
            QJsonObject { { "effectivePermission", "MANAGE" }, { "inheritedFromAncestorId", "p" } })
                                         << Permission(SharePermission::manage) << "p";
        // The same fields are accepted without the "data" wrapper and must give the same result.
        QTest::newRow("top level") << FakeResponse::json(
            200, QJsonObject { { "effectivePermission", "MANAGE" }, { "inheritedFromAncestorId", "p" } })
                                   << Permission(SharePermission::manage) << "p";
        // A blank name is a valid answer that grants nothing: the state is loaded, not an error.
        QTest::newRow("spaces only") << FakeResponse::data(QJsonObject { { "effectivePermission", "   " } })
                                     << Permission() << "";
        // A success without a body is treated the same way, as no right and no ancestor.
        QTest::newRow("empty body") << FakeResponse::withStatus(200) << Permission() << "";
    }
    void answers()
    {
        QFETCH(FakeResponse, response);
        QFETCH(Permission, permission);
        QFETCH(QString, ancestor);
        f->service.on("GET", kResolved, response);
        auto cubit = itemCubit();
        runTask(cubit->resolve("d1", "i1"));
        // The pointer refers into the cubit's own state, so it is read before anything else is
        // resolved.
        const auto* loaded = std::get_if<ItemPermissionLoaded>(&cubit->state());
        QVERIFY(loaded);
        QCOMPARE(loaded->permission, permission);
        // An absent ancestor is compared as an empty string, which lets the column be a plain
        // QString.
        QCOMPARE(loaded->inheritedFromAncestorId.value_or(QString()), ancestor);
    }

    // Every failure ends the loading state, and nothing is cached.
    void failures_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("forbidden");
        QTest::newRow("403") << FakeResponse::error(403, "Interdit") << true;
        QTest::newRow("500") << FakeResponse::error(500, "Panne") << false;
        // A number where a name belongs is an error, unlike an unknown or blank name, which loads
        // as no right.
        QTest::newRow("unreadable permission")
            << FakeResponse::data(QJsonObject { { "effectivePermission", 3 } }) << false;
        QTest::newRow("not JSON") << FakeResponse::text(200, "<html>") << false;
    }
    void failures()
    {
        QFETCH(FakeResponse, response);
        QFETCH(bool, forbidden);
        f->service.on("GET", kResolved, response);
        auto cubit = itemCubit();
        runTask(cubit->resolve("d1", "i1"));
        const auto* error = std::get_if<ItemPermissionError>(&cubit->state());
        QVERIFY(error);
        QCOMPARE(error->forbidden, forbidden);
        // The cache is keyed by item id. Keeping nothing after a failure means that the next
        // resolution asks the server again.
        QVERIFY(!cache->get("i1"));
    }

    void selectionKeepsTheWeakest_data()
    {
        QTest::addColumn<FakeResponses>("answers");
        QTest::addColumn<WeakestRight>("expected");
        QTest::addColumn<int>("requests");
        const auto with = [](const char* name) {
            return FakeResponse::data(QJsonObject { { "effectivePermission", name } });
        };
        // All three items are asked, as none of the answers is already the lowest possible;
        // comment is the weakest of the three.
        QTest::newRow("manage, comment, edit")
            << FakeResponses { with("MANAGE"), with("COMMENT"), with("EDIT") }
            << WeakestRight(SelectionPermissionLoaded { SharePermission::comment }) << 3;
        // A 403 counts as holding no right rather than as an error. Nothing can be weaker, so the
        // third item is never asked: 2 requests.
        QTest::newRow("403 second stops the walk")
            << FakeResponses { with("EDIT"), FakeResponse::error(403, "Interdit"), with("EDIT") }
            << WeakestRight(SelectionPermissionLoaded {}) << 2;
        // Any other failure leaves the selection's right unknown, so the walk ends in the error
        // state after 1 request.
        QTest::newRow("500 first") << FakeResponses { FakeResponse::error(500, "Panne"), with("EDIT") }
                                   << WeakestRight(SelectionPermissionError {}) << 1;
        // ROOT is not a known name and gives no right, which stops the walk just as the 403 does.
        QTest::newRow("unknown name grants nothing") << FakeResponses { with("EDIT"), with("ROOT"), with("EDIT") }
                                                     << WeakestRight(SelectionPermissionLoaded {}) << 2;
    }
    void selectionKeepsTheWeakest()
    {
        QFETCH(FakeResponses, answers);
        QFETCH(WeakestRight, expected);
        QFETCH(int, requests);
        // The answers are handed out in the order of the requests, one for each item, so their
        // positions follow a, b, c.
        f->service.onSequence("GET", kResolved, answers);
        SelectionPermissionCubit cubit(*f->client, *cache, f->clock);
        // The selection always has three items, so a request count below 3 shows an early stop.
        runTask(cubit.resolveAll("d1", { itemNamed("a", "A"), itemNamed("b", "B"), itemNamed("c", "C") }));
        QCOMPARE(cubit.state(), expected);
        QCOMPARE(f->service.requests().size(), requests);
    }

    // A paste of what the clipboard holds always asks for the copy, into whichever folder
    // is open, and leaves the content for the next paste.
    void clipboardPastesWhatItHolds()
    {
        FilesClipboard clipboard;
        // With nothing copied yet, paste gives a message but no request, so a caller must test
        // request before using it.
        QVERIFY(!clipboard.paste("f").request);
        QCOMPARE(clipboard.paste("f").message,
            QStringLiteral("Presse-papiers vide — copiez d'abord des éléments (Ctrl+C)."));
        QCOMPARE(clipboard.copy({ itemNamed("a", "budget.xlsx") }), QStringLiteral("« budget.xlsx » copié"));
        // Copying an empty selection only returns a hint. The earlier content survives, which the
        // next line checks by its size.
        QCOMPARE(clipboard.copy({}), QStringLiteral("Sélectionnez des éléments à copier (Ctrl+C)."));
        QCOMPARE(clipboard.items().size(), 1);

        // Two pastes in a row must give equal requests: pasting does not empty the clipboard.
        const FilesClipboard::Paste first = clipboard.paste("target");
        const FilesClipboard::Paste again = clipboard.paste("target");
        QVERIFY(first.request);
        QCOMPARE(*first.request, (CopyManyRequested { { itemNamed("a", "budget.xlsx") }, "target" }));
        QCOMPARE(first.request, again.request);
        QCOMPARE(first.message, QStringLiteral("Copie de « budget.xlsx »…"));

        // A single item is named in the message, several are counted. The new copy replaces the
        // old content, so the paste below holds x and y without the budget file.
        QCOMPARE(clipboard.copy({ itemNamed("x", "x"), itemNamed("y", "y") }), QStringLiteral("2 éléments copiés"));
        const FilesClipboard::Paste two = clipboard.paste("t");
        QVERIFY(two.request);
        QCOMPARE(*two.request, (CopyManyRequested { { itemNamed("x", "x"), itemNamed("y", "y") }, "t" }));
        QCOMPARE(two.message, QStringLiteral("Copie de 2 éléments…"));
    }
};

KORVANE_TEST(ItemPermissionsTest)
#include "item_permissions_test.moc"
