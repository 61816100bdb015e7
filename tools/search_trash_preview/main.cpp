// Runs the root view, signed in, over the loopback fake service with a drive, its trash
// and the service's search: `--scene search-idle`, `search-grouped` (hits across drives
// by category), `search-empty` or `search-error` (the search page), `header-history` or
// `header-results` (the browser header's field with its panel of recent queries or of
// the first hits), `trash` (the table), `trash-empty` (nothing in the trash), `busy` (a
// restore the service has not answered yet), `confirm-empty` and `confirm-delete` (the
// two confirmations) or `files` (the drive's files: delete one, then "Annuler" brings it
// back through the trash); `--width` sets the window's width (below 600 the trash shows
// its compact list); `--items` the number of trashed items (more than 20 makes a
// further page); `--hostile` names the drive's files, the trash and the hits as a hostile
// service may (a direction override, thousands of letters without a blank, a line break,
// only blanks, a pile of combining marks), and the scene `header-none` types a query of
// that length with no hit.
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "features/search/data/search_history_store.h"
#include "features/shell/presentation/root_scaffold.h"
#include "l10n/app_l10n.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_trash.h"

#include "design_system/controls/app_text_field.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonObject>
#include <QTimer>

namespace {

using korvane::test::FakeResponse;

// Names as a hostile service may give them.
QStringList hostileNames()
{
    // The order counts, since nameAsHostile picks by position. U+202E makes what follows read from
    // right to left, so "photo" + "gpj.exe" shows as "photoexe.jpg" though the file ends in .exe.
    // The last name stacks sixty U+0301 accents on a single Z.
    return {
        QStringLiteral("photo\u202Egpj.exe"),
        QString(3000, QLatin1Char('W')) + QStringLiteral(".pdf"),
        QStringLiteral("Compte rendu\nréunion.docx"),
        QStringLiteral("   "),
        QStringLiteral("Z") + QString(60, QChar(0x0301)) + QStringLiteral("algo.txt"),
    };
}

// Overwrites the item in place with the hostile name at that position; from position 5 on the item
// keeps its own name and type. Id and size are left alone, so an entry can still be followed by
// its id.
void nameAsHostile(QJsonObject& item, int index)
{
    const QStringList names = hostileNames();
    if (index < names.size()) {
        item.insert("name", names.at(index));
        // The entry may have been a folder, as "t-2" and "h-1" are. Type and MIME type are forced
        // together, so that each hostile entry is a plain file of no particular kind.
        item.insert("type", "FILE");
        item.insert("mimeType", "application/octet-stream");
    }
}

// Started without being awaited by main, so the session must outlive the sign-in; it belongs to
// the fixture's locator, which main keeps until the event loop has ended.
QCoro::Task<> trashPreviewSignIn(korvane::AuthCubit* session)
{
    // Both strings live in the coroutine's frame, so they stay valid while login is suspended,
    // even if it only refers to them.
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// Fills the trash of "d-me" with count items: the five written out here first, then generated
// notes. A count of zero adds nothing, and one below five takes only the first few of the named
// items.
void seedTrash(korvane::test::FakeTrash& trash, int count, bool hostile)
{
    const QList<QJsonObject> named {
        { { "id", "t-1" }, { "name", "Rapport annuel 2025.pdf" }, { "type", "FILE" }, { "mimeType", "application/pdf" },
            { "sizeBytes", 2'457'600 } },
        { { "id", "t-2" }, { "name", "Photos du séminaire" }, { "type", "FOLDER" } },
        { { "id", "t-3" }, { "name", "Budget <prévisionnel> & suivi.xlsx" }, { "type", "FILE" },
            { "mimeType", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" }, { "sizeBytes", 48'000 } },
        { { "id", "t-4" }, { "name", "brouillon.txt" }, { "type", "FILE" }, { "mimeType", "text/plain" },
            { "sizeBytes", 812 } },
        { { "id", "t-5" }, { "name", "IMG_2041.jpg" }, { "type", "FILE" }, { "mimeType", "image/jpeg" },
            { "sizeBytes", 3'145'728 } },
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        // Past the named items the number is i + 1, so ids run on without a gap or a duplicate:
        // with seven items, i = 5 gives "t-6", "Note 6.md", 6144 bytes, and i = 6 gives "t-7",
        // 7168 bytes.
        QJsonObject item = i < named.size() ? named.at(i)
                                            : QJsonObject { { "id", QStringLiteral("t-%1").arg(i + 1) },
                                                  { "name", QStringLiteral("Note %1.md").arg(i + 1) }, { "type", "FILE" },
                                                  { "mimeType", "text/markdown" }, { "sizeBytes", 1024 * (i + 1) } };
        if (hostile)
            nameAsHostile(item, i);
        item.insert("driveId", "d-me");
        item.insert("parentId", "root-d-me");
        item.insert("createdAt", now.addDays(-40).toString(Qt::ISODate));
        // One hour ago for the first item, then seven hours older each time: 1, 8, 15, 22 and 29
        // hours for the default five. No two items share a time, and the dates shown spread over
        // several days.
        item.insert("updatedAt", now.addSecs(-3600 * (i * 7 + 1)).toString(Qt::ISODate));
        trash.addItem(QStringLiteral("d-me"), item);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-search-trash-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"),
        QStringLiteral("search-idle, search-grouped, search-empty, search-error, trash, trash-empty, busy, "
                       "confirm-empty, confirm-delete, header-history, header-results, header-none or files"), QStringLiteral("scene"),
        QStringLiteral("trash"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1280"));
    const QCommandLineOption itemsOption(
        QStringLiteral("items"), QStringLiteral("trashed items"), QStringLiteral("count"), QStringLiteral("5"));
    const QCommandLineOption localeOption(
        QStringLiteral("locale"), QStringLiteral("fr or en"), QStringLiteral("code"), QStringLiteral("fr"));
    const QCommandLineOption hostileOption(QStringLiteral("hostile"), QStringLiteral("names as a hostile service gives them"));
    parser.addOptions({ sceneOption, widthOption, itemsOption, localeOption, hostileOption });
    // Ends the program itself on --help or an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);
    // The name is not checked against the list: an unknown scene matches no special case below and
    // shows the seeded trash, as "trash" does.
    const QString scene = parser.value(sceneOption);
    const bool hostile = parser.isSet(hostileOption);

    // Declared before the drive, the trash and the window, hence destroyed after them: the service
    // and the locator they use are still there while they go.
    korvane::test::RootFixture fixture;
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    mine.addFolder(mine.rootId(), QStringLiteral("Documents"));
    mine.addFile(mine.rootId(), QStringLiteral("Plan de charge.xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), 48'000);
    mine.addFile(mine.rootId(), QStringLiteral("Devis 2026.pdf"), QStringLiteral("application/pdf"), 245'760);
    if (hostile) {
        for (const QString& name : hostileNames())
            mine.addFile(mine.rootId(), name, QStringLiteral("application/octet-stream"), 1024);
        // hostileNames() only makes files; this gives the listing a folder too, with a
        // right-to-left isolate (U+2067 to U+2069), a line break and 200 letters without a blank.
        mine.addFolder(mine.rootId(), QStringLiteral("Dossier\u2067 isolé\u2069\n") + QString(200, QLatin1Char('D')));
    }
    mine.serve(fixture.service);
    mine.serveOperations(fixture.service);
    fixture.service.on("GET", "/api/v1/drives/:d/items/:i/shares/resolved",
        FakeResponse::data(QJsonObject { { "effectivePermission", "MANAGE" } }));

    korvane::test::FakeTrash trash(fixture.service);
    // "files" starts with an empty trash, so that what is found there is what was deleted during
    // the run. An --items value that is not a number converts to 0 and leaves the trash empty as
    // well.
    if (scene != QLatin1String("trash-empty") && scene != QLatin1String("files"))
        seedTrash(trash, parser.value(itemsOption).toInt(), hostile);
    // What the browser deletes, one item or a selection, goes to the trash, and its
    // restore puts it back under its own id.
    trash.takeDeletionsOf(mine, fixture.service);

    // Hits come in two shapes: the second wraps its item under "item", beside a snippet and a
    // score, while the others are the item itself. Both are kept here so that the search page and
    // the header panel meet each of them.
    QJsonArray hits {
        QJsonObject { { "id", "h-1" }, { "driveId", "d-team" }, { "name", "Projets 2026" }, { "type", "FOLDER" } },
        QJsonObject { { "item", QJsonObject { { "id", "h-2" }, { "driveId", "d-me" }, { "name", "Projet affiche.png" },
                          { "type", "FILE" }, { "mimeType", "image/png" }, { "sizeBytes", 812'000 } } },
            { "snippet", "…projet…" }, { "score", 3 } },
        QJsonObject { { "id", "h-3" }, { "driveId", "d-me" }, { "name", "Projet <budget> & annexes.pdf" }, { "type", "FILE" },
            { "mimeType", "application/pdf" }, { "sizeBytes", 1'245'184 } },
        QJsonObject { { "id", "h-4" }, { "driveId", "d-me" }, { "name", "Compte rendu projet.docx" }, { "type", "FILE" },
            { "mimeType", "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
            { "sizeBytes", 48'128 } },
        QJsonObject { { "id", "h-5" }, { "driveId", "d-me" }, { "name", "projet-photo-02.jpg" }, { "type", "FILE" },
            { "mimeType", "image/jpeg" }, { "sizeBytes", 2'031'616 } },
    };
    if (hostile) {
        for (int i = 0; i < hits.size(); ++i) {
            QJsonObject hit = hits.at(i).toObject();
            // A wrapped hit has its name one level down, so the hostile name must go into the
            // inner object; set on the outer one it would leave "Projet affiche.png" in place.
            if (hit.value("item").isObject()) {
                QJsonObject item = hit.value("item").toObject();
                nameAsHostile(item, i);
                // toObject() returned a copy, so the changed item has to be put back into the hit,
                // and the hit back into the array below; otherwise the renaming would be lost.
                hit.insert("item", item);
            } else {
                nameAsHostile(hit, i);
            }
            hits[i] = hit;
        }
    }
    const bool noHit = scene == QLatin1String("search-empty") || scene == QLatin1String("header-none");
    // The same fixed answer serves the search over all drives and the search within one, whatever
    // the query: the typed text starts a search but does not filter these hits.
    const FakeResponse searchAnswer = scene == QLatin1String("search-error")
        ? FakeResponse::error(503, QStringLiteral("Service indisponible"))
        : FakeResponse::data(noHit ? QJsonArray {} : hits);
    fixture.service.on("GET", "/api/v1/search", searchAnswer);
    fixture.service.on("GET", "/api/v1/drives/:d/search", searchAnswer);

    // Registered last, so that it answers first: a restore the service holds.
    if (scene == QLatin1String("busy")) {
        fixture.service.on("POST", "/api/v1/drives/:d/trash/:i/restore", FakeResponse::data(QJsonObject {}).holdAfter(0));
    }

    // The prefix covers the three header scenes. Queries are recorded before the window is built,
    // so the history is already there when the field first takes the focus.
    if (scene.startsWith(QLatin1String("header"))) {
        auto& history = fixture.locator->get<korvane::SearchHistoryStore>();
        for (const char* query : { "budget 2025", "Compte rendu", "projet" })
            history.record(QString::fromUtf8(query));
    }

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    korvane::KorvaneApp root(dependencies);
    korvane::AppL10n::provide(&root, parser.value(localeOption));
    root.resize(parser.value(widthOption).toInt(), 800);
    root.move(0, 0);
    root.show();
    // Not awaited: the sign-in goes on while main continues. The handler below must be connected
    // before the router reaches "/", or the scene would never be played.
    korvane::fireAndForget(trashPreviewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));

    // Arriving on "/" is the sign that the sign-in is through, and it sets the scene off. The
    // handler stays connected, so a later return to "/" plays the scene again; "files" is left out
    // and stays under the user's hands.
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&root, scene](const QString& location) {
        if (location != QLatin1String("/") || scene == QLatin1String("files"))
            return;
        // Leaves the page time to be built before its widgets are looked up. With root as context,
        // the timer's call is dropped if the window is gone by then.
        QTimer::singleShot(600, &root, [&root, scene] {
            auto* frame = root.findChild<korvane::RootScaffold*>();
            if (!frame)
                return;
            if (scene.startsWith(QLatin1String("search"))) {
                frame->showKey(QStringLiteral("search"));
                if (scene == QLatin1String("search-idle"))
                    return;
                // A second wait, for the search page just shown to have its field and scope
                // button.
                QTimer::singleShot(500, &root, [&root, scene] {
                    if (scene == QLatin1String("search-grouped")) {
                        // Taken by position, the second entry of the scope menu, so the menu must
                        // hold at least two. It is triggered before the text is set, so that the
                        // query is entered with that scope already chosen.
                        if (auto* scope = root.findChild<QToolButton*>(QStringLiteral("searchScope")))
                            scope->menu()->actions().at(1)->trigger();
                    }
                    if (auto* field = root.findChild<korvane::AppTextField*>(QStringLiteral("searchField")))
                        field->lineEdit()->setText(QStringLiteral("projet"));
                });
                return;
            }
            if (scene.startsWith(QLatin1String("header"))) {
                auto* header = root.findChild<korvane::AppTextField*>(QStringLiteral("headerSearchField"));
                if (!header)
                    return;
                QLineEdit* edit = header->lineEdit();
                // No window manager activates the window under Xvfb.
                QApplication::setActiveWindow(edit->window());
                // Comes after the activation above, since a field only receives the focus in an
                // active window. "header-history" stops here with the field empty, which leaves
                // the recent queries on show.
                edit->setFocus(Qt::MouseFocusReason);
                if (scene == QLatin1String("header-results"))
                    edit->setText(QStringLiteral("projet"));
                // 2012 characters without a blank: the twelve of "introuvable_" and 2000 more.
                if (scene == QLatin1String("header-none"))
                    edit->setText(QStringLiteral("introuvable_") + QString(2000, QLatin1Char('q')));
                return;
            }
            // A narrow window has no sidebar: the trash comes through its route there.
            if (frame->hasPage(QStringLiteral("trash")) && root.width() >= 720)
                frame->showKey(QStringLiteral("trash"));
            else
                root.router().go(QStringLiteral("/trash"));
            // Rows share the object name of their buttons, so the search goes on to the first one
            // visible in the window and stops there: a single row is acted on. Without a visible
            // match nothing happens.
            const auto clickFirst = [&root](const QString& name) {
                for (auto* button : root.findChildren<QAbstractButton*>(name)) {
                    if (button->isVisibleTo(&root)) {
                        button->click();
                        return;
                    }
                }
            };
            // Gives the trash time to load its rows, about 1.4 seconds after "/" was reached. The
            // lambda copies clickFirst, which refers to root and not to the enclosing call's
            // locals.
            QTimer::singleShot(800, &root, [clickFirst, scene] {
                if (scene == QLatin1String("busy"))
                    clickFirst(QStringLiteral("trashRowRestore"));
                if (scene == QLatin1String("confirm-delete"))
                    clickFirst(QStringLiteral("trashRowDelete"));
                // The action goes by two names, a button and an icon. Both are tried, since
                // clickFirst passes over one that is hidden.
                if (scene == QLatin1String("confirm-empty")) {
                    clickFirst(QStringLiteral("trashEmptyAll"));
                    clickFirst(QStringLiteral("trashEmptyAllIcon"));
                }
            });
        });
    });
    return app.exec();
}
