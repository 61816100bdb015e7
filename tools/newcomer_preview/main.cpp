// korvane_newcomer_preview [--scene S] [--width W] [--height H] [--theme light|dark] [--rail open|closed]
//   [--section account|preferences|security|advanced] [--tab N]
// The real root view over the loopback fake service, signed in as Bob: his personal
// drive (10 GB allowed) and Acme's drive (an organization of 100 GB that he owns, with
// Carol as a viewer), a file with comments, tags and versions, and an invitation link
// to Globex ("https://share.example.com/invitations/tok-globex"). The standard public
// links are served too: "FolderLinkToken01" opens a shared folder.
//   --scene login: the sign-in page; bob@acme.example / motdepasse signs in (by hand),
//   alice@acme.example as another account of the machine.
//   --scene fresh: a brand-new account, by hand from the sign-in page: a password other
//     than "motdepasse" is refused, the service asks once for the second factor
//     ("123456"), then an empty personal drive, no
//     organization, group, share, notification or trash; the request of a forgotten
//     password is refused (503).
//   --scene keyring-hang: a credential store that never answers: the splash, then the
//     sign-in page with its error once the store's wait runs out.
//   --scene home: signed in, on the personal drive's files.
//   --scene acme: signed in, Acme's drive opened from the sidebar.
//   --scene settings: "Réglages" from the sidebar, on its --section.
//   --scene details: the details dialog of "Rapport.docx" on its --tab (0 to 6).
//   --scene organization: the organization page, on Acme (Carol's picture from the
//     product's picture host, Dan's from a host no avatar is fetched from: his initials).
//   --scene public: signed in, the share page of a public folder link.
//   --scene drawer: the navigation drawer opened.
//   --scene invitation: the settings' "Rejoindre une organisation" with Globex's link.
// Acme has two groups, "Direction" and "Comptabilité". Both drives take new folders.
// The security page lists this device and a browser; the second factor is off, any code
// "123456" turns it on, and "motdepasse" is the current password to change.
//   --recent: Bob's recent files, "Rapport.docx" changed 40 s before the start and
//     "Budget.xlsx" 16 min before: the "Récents" page and the drive root's "Récemment
//     ouverts" say how long ago as they are shown.
//   --toast: a toast over the scene's page once it shows (the organization page, or the
//     files of the home and acme scenes), staying until closed.
//   --toast-when-typing: a toast 0.8 s after the focus first comes into the organization
//     page's search field or the invitation's address.
//   --map <file>: the centres of the named widgets on screen, of the buttons by their
//     text and of the file rows by their names ("row:<name>", spaces as "_"), twice a
//     second, as "name x y" lines in screen coordinates (the first line names the
//     widget holding the focus), for walks with xdotool.
#include "preview_support/walk_map.h"
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/theme/theme_cubit.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/files_browser_page_dependencies.h"
#include "features/files/presentation/files_list_view.h"
#include "shared_models/drive_item.h"
#include "features/settings/presentation/settings_rail.h"
#include "features/shell/application/context_rail_controller.h"
#include "features/sharing/presentation/avatar_pictures.h"
#include "features/shell/presentation/root_scaffold.h"
#include "router/router.h"
#include "support/fake_account_service.h"
#include "support/fake_delta_journal.h"
#include "support/fake_drive_tree.h"
#include "support/fake_groups.h"
#include "support/fake_item_collaboration.h"
#include "support/fake_organizations.h"
#include "support/fake_item_links.h"
#include "support/fake_public_links.h"
#include "support/fake_shares.h"
#include "support/fake_upload_server.h"
#include "support/fake_version_history.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QCommandLineParser>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPoint>
#include <QRect>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>

namespace {

using korvane::test::FakeResponse;

constexpr qint64 kGiB = 1024LL * 1024 * 1024;
const QString kBob = QStringLiteral("u-bob");
const QString kAcme = QStringLiteral("org-acme");

// Every item of the tree whose name holds the query, whatever its case.
QJsonArray newcomerHits(const korvane::test::FakeDriveTree& tree, const QString& query)
{
    QJsonArray hits;
    QStringList folders { tree.rootId() };
    while (!folders.isEmpty()) {
        for (const QJsonObject& child : tree.children(folders.takeFirst())) {
            if (child.value(QStringLiteral("type")).toString() == QLatin1String("FOLDER"))
                folders.append(child.value(QStringLiteral("id")).toString());
            if (child.value(QStringLiteral("name")).toString().contains(query, Qt::CaseInsensitive))
                hits.append(child);
        }
    }
    return hits;
}

QString bobToken(bool inAcme)
{
    QJsonObject claims { { "sub", kBob }, { "username", "Bob Martin" }, { "email", "bob@acme.example" },
        { "tenant_tier", "BUSINESS" }, { "workspace_type", inAcme ? "ORGANIZATION" : "PERSONAL" } };
    if (inAcme)
        claims.insert(QStringLiteral("active_org_id"), kAcme);
    return korvane::test::tokenWithClaims(claims);
}

const QString kAlice = QStringLiteral("u-alice");
const QString kAliceEmail = QStringLiteral("alice@acme.example");

QString aliceToken()
{
    return korvane::test::tokenWithClaims(QJsonObject { { "sub", kAlice }, { "username", "Alice Roy" },
        { "email", kAliceEmail }, { "tenant_tier", "BUSINESS" }, { "workspace_type", "PERSONAL" } });
}

QJsonObject driveJson(const QString& id, const QString& name, const QString& type, qint64 quota, qint64 used)
{
    QJsonObject drive { { "id", id }, { "name", name }, { "type", type }, { "ownerUserId", kBob },
        { "quotaBytes", quota }, { "usedBytes", used }, { "rootItemId", "root-" + id } };
    if (type == u"ORGANIZATION")
        drive.insert(QStringLiteral("organizationId"), kAcme);
    return drive;
}

// A round-faced stand-in picture, as a member's avatar.
QByteArray portraitPng()
{
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xC0, 0x8C));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5D, 0x40, 0x37));
    painter.drawEllipse(QRectF(18, 10, 60, 56));
    painter.setBrush(QColor(0xFF, 0xDB, 0xAC));
    painter.drawEllipse(QRectF(28, 24, 40, 44));
    painter.setBrush(QColor(0x2E, 0x7D, 0x32));
    painter.drawEllipse(QRectF(8, 70, 80, 60));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QString kCarolPicture = QStringLiteral("https://cdn.korvane.app/avatars/carol.png");

QCoro::Task<QByteArray> servedPicture(QUrl url)
{
    if (url.toString() != kCarolPicture)
        throw std::runtime_error("404");
    co_return portraitPng();
}

QCoro::Task<> signInBob(korvane::AuthCubit* session)
{
    const QString email = QStringLiteral("bob@acme.example");
    const QString password = QStringLiteral("motdepasse");
    co_await session->login(email, password);
}

// Where a walk can click: named widgets and buttons by their text, with the focus first.
void writeMap(const QString& path, QWidget* window)
{
    korvane::preview::writeWalkMap(path, [window](QTextStream& out) {
        if (QWidget* focused = QApplication::focusWidget())
            out << "#focus " << focused->metaObject()->className() << ' ' << focused->objectName() << ' '
                << (focused->parentWidget() ? focused->parentWidget()->objectName() : QString()) << '\n';
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->width() <= 0)
                continue;
            const QPoint mid = widget->mapToGlobal(widget->rect().center());
            if (!window->rect().contains(window->mapFromGlobal(mid)))
                continue;
            QWidget* top = QApplication::widgetAt(mid);
            if (top && top != widget && !widget->isAncestorOf(top))
                continue;
            if (!widget->objectName().isEmpty())
                out << widget->objectName() << ' ' << mid.x() << ' ' << mid.y() << '\n';
            if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
                out << "text:" << button->text().replace(QLatin1Char(' '), QLatin1Char('_')) << ' ' << mid.x() << ' '
                    << mid.y() << '\n';
        }
        // The file rows by their names ("row:<name>"), right of the name's start, where a
        // click lands on the row itself rather than on its buttons.
        auto* list = window->findChild<korvane::FilesListView*>();
        auto* rows = list ? list->findChild<QListView*>(QStringLiteral("filesRows")) : nullptr;
        if (!rows || !rows->isVisible())
            return;
        const QList<korvane::DriveItem>& items = list->displayedItems();
        for (int row = 0; row < items.size() && row < rows->model()->rowCount(); ++row) {
            const QRect rect = rows->visualRect(rows->model()->index(row, 0));
            if (!rows->viewport()->rect().contains(rect.center()))
                continue;
            const QPoint at = rows->viewport()->mapToGlobal(rect.center() + QPoint(rect.width() / 4, 0));
            QWidget* top = QApplication::widgetAt(at);
            if (top && top != rows->viewport() && !rows->viewport()->isAncestorOf(top))
                continue;
            out << "row:" << QString(items.at(row).name).replace(QLatin1Char(' '), QLatin1Char('_')) << ' ' << at.x()
                << ' ' << at.y() << '\n';
        }
    });
}

void showStayingToast(QWidget* window, const QString& message)
{
    korvane::KorvaToast::show(window, korvane::ToastSpec { message, korvane::ToastSeverity::Success, std::chrono::milliseconds(0) });
}

template <typename T> T* named(QWidget* root, const char* name)
{
    for (T* child : root->findChildren<T*>(QLatin1String(name))) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-newcomer-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"), QStringLiteral("what to show"), QStringLiteral("scene"),
        QStringLiteral("login"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1440"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("window height"), QStringLiteral("pixels"), QStringLiteral("900"));
    const QCommandLineOption railOption(
        QStringLiteral("rail"), QStringLiteral("open or closed"), QStringLiteral("state"), QStringLiteral("open"));
    const QCommandLineOption sectionOption(
        QStringLiteral("section"), QStringLiteral("settings section"), QStringLiteral("key"), QStringLiteral("account"));
    const QCommandLineOption tabOption(
        QStringLiteral("tab"), QStringLiteral("details tab"), QStringLiteral("index"), QStringLiteral("0"));
    const QCommandLineOption toastOption(QStringLiteral("toast"), QStringLiteral("a toast over the scene's page"));
    const QCommandLineOption recentOption(QStringLiteral("recent"), QStringLiteral("recent files changed a moment ago"));
    const QCommandLineOption typingToastOption(
        QStringLiteral("toast-when-typing"), QStringLiteral("a toast shortly after the focus comes into a field"));
    const QCommandLineOption mapOption(
        QStringLiteral("map"), QStringLiteral("file the clickable places are written to"), QStringLiteral("file"));
    parser.addOptions({ sceneOption, themeOption, widthOption, heightOption, railOption, sectionOption, tabOption,
        toastOption, typingToastOption, recentOption, mapOption });
    parser.process(app);
    const QString scene = parser.value(sceneOption);

    korvane::test::RootFixture fixture;
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    fixture.preferences->setBool(QStringLiteral("context_rail_collapsed"), parser.value(railOption) == u"closed");
    if (!fixture.start())
        return 1;
    if (scene == u"keyring-hang")
        fixture.secureStore->hold();
    korvane::test::FakeService& service = fixture.service;
    const bool fresh = scene == u"fresh";
    const FakeResponse signedIn = FakeResponse::data(QJsonObject { { "access_token", bobToken(false) }, { "refresh_token", "rt-bob" },
            { "token_type", "Bearer" }, { "expires_in", 900 },
            { "user", QJsonObject { { "id", kBob }, { "username", "Bob Martin" }, { "email", "bob@acme.example" } } } });
    // The account's security page: this device and a browser seen an hour ago, no second
    // factor yet; "motdepasse" is the password to change.
    korvane::test::FakeAccountService account(service);
    account.password = QStringLiteral("motdepasse");
    const QString anHourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate);
    account.sessions = QJsonArray { korvane::test::FakeAccountService::sessionJson(
                                        QStringLiteral("s-here"), {}, QStringLiteral("Korvane/0.1.0"), anHourAgo, true),
        korvane::test::FakeAccountService::sessionJson(QStringLiteral("s-web"), QStringLiteral("Firefox sur Linux"),
            QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0"), anHourAgo) };
    if (fresh) {
        // Another password is refused; the right one asks for the second factor the first
        // time, which takes "123456" only (the device is trusted afterwards).
        auto trusted = std::make_shared<bool>(false);
        service.on("POST", "/api/v1/auth/login", [&account, signedIn, trusted](const korvane::test::RecordedRequest& request) {
            const QJsonObject body = request.jsonObject();
            if (body.value("password").toString() != account.password)
                return FakeResponse::error(401, QStringLiteral("Identifiants invalides"), QStringLiteral("invalid_credentials"));
            if (!*trusted && !body.contains("mfaCode"))
                return FakeResponse::error(401, QStringLiteral("MFA requis"), QStringLiteral("mfa_required"));
            if (!*trusted && body.value("mfaCode").toString() != u"123456")
                return FakeResponse::error(401, QStringLiteral("Code invalide"), QStringLiteral("mfa_invalid"));
            *trusted = true;
            return signedIn;
        });
        // The reset of a forgotten password is out of service for a while.
        service.on("POST", "/api/v1/auth/forgot-password", FakeResponse::json(503, QJsonObject {}));
    }
    else {
        // Alice, a second account of the machine, signs in by hand on the same service
        // (scripts/screenshots/accounts-walk.sh).
        const FakeResponse aliceSignedIn = FakeResponse::data(QJsonObject { { "access_token", aliceToken() },
            { "refresh_token", "rt-alice" }, { "token_type", "Bearer" }, { "expires_in", 900 },
            { "user", QJsonObject { { "id", kAlice }, { "username", "Alice Roy" }, { "email", kAliceEmail } } } });
        service.on("POST", "/api/v1/auth/login", [signedIn, aliceSignedIn](const korvane::test::RecordedRequest& request) {
            const bool alice = QJsonDocument::fromJson(request.body).object().value(u"email").toString() == kAliceEmail;
            return alice ? aliceSignedIn : signedIn;
        });
    }
    service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
    service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
    // The workspace switch answers its token at the top of the body, not under "data".
    service.on("POST", "/api/v1/me/active-workspace",
        FakeResponse::json(200, QJsonObject { { "access_token", bobToken(true) }, { "expires_in", 900 } }));
    service.on("DELETE", "/api/v1/me/active-workspace",
        FakeResponse::json(200, QJsonObject { { "access_token", bobToken(false) }, { "expires_in", 900 } }));

    const QJsonObject personal = driveJson("d-bob", "Drive de Bob", "PERSONAL", 10 * kGiB, fresh ? 0 : 1288490189);
    const QJsonObject acme = driveJson("d-acme", "Acme", "ORGANIZATION", 0, 45'363);
    service.on("GET", "/api/v1/me/drive", FakeResponse::data(personal));
    service.on("GET", "/api/v1/drives/d-bob", FakeResponse::data(personal));
    service.on("GET", "/api/v1/drives/d-acme", FakeResponse::data(acme));
    service.on("GET", "/api/v1/drives", FakeResponse::data(fresh ? QJsonArray { personal } : QJsonArray { personal, acme }));
    service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::data(QJsonArray {}));
    service.on("GET", "/api/v1/tenant/quotas/summary",
        FakeResponse::data(QJsonObject { { "usedBytes", 45'363 }, { "quotaBytes", 100 * kGiB } }));

    korvane::test::FakeDriveTree mine(QStringLiteral("d-bob"), QStringLiteral("Drive de Bob"));
    QString report;
    if (!fresh) {
        mine.addFolder(mine.rootId(), QStringLiteral("Projets"));
        report = mine.addFile(mine.rootId(), QStringLiteral("Rapport.docx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), 48'000);
        mine.addFile(mine.rootId(), QStringLiteral("Budget.xlsx"), QStringLiteral("application/vnd.ms-excel"), 12'000);
    }
    mine.serve(service);
    mine.serveOutboxOperations(service);
    // The change journal of a drive nothing happened on yet: the first sync finds it up to date.
    korvane::test::FakeDeltaJournal journal(QStringLiteral("d-bob"));
    if (fresh) {
        journal.serve(service);
        // Nothing recent, starred, shared or to be told yet.
        for (const char* path : { "/api/v1/drives/recent-items", "/api/v1/starred", "/api/v1/drives/shared-with-me",
                 "/api/v1/drives/shared-by-me", "/api/v1/notifications" })
            service.on("GET", QString::fromLatin1(path), FakeResponse::data(QJsonArray {}));
        service.on("GET", "/api/v1/notifications/unread-count", FakeResponse::data(QJsonObject { { "count", 0 } }));
        // Everything in the account's own drive is the account's to share.
        service.on("GET", "/api/v1/drives/d-bob/items/:id/shares/resolved",
            FakeResponse::data(QJsonObject { { "effectivePermission", "OWNER" } }));
    }
    if (parser.isSet(recentOption) && !fresh) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QJsonArray recent;
        for (const auto& [name, ago] : { std::pair { QStringLiteral("Rapport.docx"), 40 },
                 std::pair { QStringLiteral("Budget.xlsx"), 16 * 60 } }) {
            for (const QJsonObject& child : mine.children(mine.rootId())) {
                if (child.value(QStringLiteral("name")).toString() != name)
                    continue;
                QJsonObject item = child;
                item.insert(QStringLiteral("updatedAt"), now.addSecs(-ago).toString(Qt::ISODate));
                recent.append(item);
            }
        }
        service.on("GET", "/api/v1/drives/recent-items",
            FakeResponse::json(200, QJsonObject { { "data", recent },
                { "pagination", QJsonObject { { "page", 0 }, { "size", 20 }, { "totalPages", 1 } } } }));
    }
    // The first share goes to a colleague found in the directory.
    std::optional<korvane::test::FakeShares> shares;
    std::optional<korvane::test::FakeItemLinks> itemLinks;
    if (fresh) {
        shares.emplace(service);
        itemLinks.emplace(service);
    }
    if (shares)
        shares->addRecipient(QJsonObject { { "id", "u-carol" }, { "type", "USER" }, { "displayName", "Carol Durand" },
        { "email", "carol@acme.example" } });
    // The first files sent land in the drive's tree.
    korvane::test::FakeUploadServer uploads(service);
    korvane::test::FakeDriveTree* mineTree = &mine;
    uploads.setStoredHook([mineTree](const korvane::test::FakeUploadServer::File& file) {
        mineTree->addFile(file.parentId, file.name, QStringLiteral("text/plain"), file.size);
    });
    korvane::test::FakeDriveTree team(QStringLiteral("d-acme"), QStringLiteral("Acme"));
    for (const char* name : { "Contrats", "Factures", "Marketing" })
        team.addFolder(team.rootId(), QString::fromUtf8(name));
    team.addFile(team.rootId(), QStringLiteral("Compte rendu.pdf"), QStringLiteral("application/pdf"), 120'000);
    team.serve(service);
    // "Nouveau dossier" makes its folder on Acme's drive too.
    team.serveOutboxOperations(service);
    // The search finds the items whose names hold the query, in one drive or in both.
    korvane::test::FakeDriveTree* teamTree = &team;
    service.on("GET", "/api/v1/drives/:d/search", [mineTree, teamTree](const korvane::test::RecordedRequest& r) {
        const bool acme = r.params.value(QStringLiteral("d")) == QLatin1String("d-acme");
        return FakeResponse::data(newcomerHits(acme ? *teamTree : *mineTree, r.queryItem("q")));
    });
    service.on("GET", "/api/v1/search", [mineTree, teamTree](const korvane::test::RecordedRequest& r) {
        QJsonArray hits = newcomerHits(*mineTree, r.queryItem("q"));
        for (const QJsonValue& hit : newcomerHits(*teamTree, r.queryItem("q")))
            hits.append(hit);
        return FakeResponse::data(hits);
    });

    korvane::test::FakeItemCollaboration collaboration(QStringLiteral("d-bob"), kBob);
    collaboration.addComment(report, QStringLiteral("u-carol"), QStringLiteral("Peux-tu relire la conclusion ?"));
    collaboration.addComment(report, kBob, QStringLiteral("C'est fait, merci."));
    collaboration.addTag(report, QStringLiteral("client"));
    collaboration.serve(service);
    korvane::test::FakeVersionHistory versions(QStringLiteral("d-bob"));
    versions.start(report, "premier jet", 40'000);
    versions.replace(report, "relu");
    versions.serve(service);

    korvane::test::FakeOrganizations organizations(service, kBob);
    if (!fresh) {
        organizations.setMembership(kAcme, QStringLiteral("OWNER"));
        organizations.addMember(kAcme, kBob, QStringLiteral("OWNER"), QStringLiteral("Bob"), QStringLiteral("Martin"),
            QStringLiteral("bob@acme.example"));
        organizations.addMember(kAcme, QStringLiteral("u-carol"), QStringLiteral("VIEWER"), QStringLiteral("Carol"),
            QStringLiteral("Durand"), QStringLiteral("carol@acme.example"));
        organizations.addMember(kAcme, QStringLiteral("u-dan"), QStringLiteral("MEMBER"), QStringLiteral("Dan"),
            QStringLiteral("Petit"), QStringLiteral("dan@acme.example"));
        organizations.setAvatarUrl(QStringLiteral("u-carol"), kCarolPicture);
        organizations.setAvatarUrl(QStringLiteral("u-dan"), QStringLiteral("https://tracker.example/dan.png"));
    }
    korvane::test::FakeGroups groups(service);
    if (!fresh) {
        groups.addGroup(kAcme, QStringLiteral("Direction"), QStringLiteral("Comité de direction"),
            QJsonArray { kBob, QStringLiteral("u-carol") });
        groups.addGroup(kAcme, QStringLiteral("Comptabilité"), {}, QJsonArray { QStringLiteral("u-dan") });
    }
    korvane::test::FakePublicLinks publicLinks = korvane::test::FakePublicLinks::standardLinks();
    publicLinks.serve(service);
    organizations.addInvitation(QStringLiteral("tok-globex"),
        QJsonObject { { "orgName", "Globex" }, { "role", "MEMBER" }, { "expiresAt", "2031-12-31T22:59:59Z" } },
        QJsonObject { { "id", "inv-globex" }, { "role", "MEMBER" }, { "status", "ACCEPTED" },
            { "organizationId", "org-globex" } });

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    // The loopback service speaks plain HTTP, from which no avatar is fetched: the
    // pictures come from a cache that answers for the product's picture host instead,
    // behind the same loader and the same trust as in the application.
    korvane::AvatarPictures pictures(servedPicture, QUrl(QStringLiteral("https://api.korvane.app")));
    korvane::AvatarPictures::install(&pictures);
    korvane::KorvaneApp root(dependencies);
    root.resize(parser.value(widthOption).toInt(), parser.value(heightOption).toInt());
    root.show();
    QTimer map;
    if (parser.isSet(mapOption)) {
        const QString path = parser.value(mapOption);
        QObject::connect(&map, &QTimer::timeout, &root, [path, &root] { writeMap(path, &root); });
        map.start(500);
    }
    if (parser.isSet(typingToastOption)) {
        auto* once = new QObject(&root);
        QObject::connect(&app, &QApplication::focusChanged, once, [once, &root](QWidget*, QWidget* now) {
            QWidget* field = now ? now->parentWidget() : nullptr;
            while (field && field->objectName() != u"organizationSearch" && field->objectName() != u"inviteEmail")
                field = field->parentWidget();
            if (!qobject_cast<QLineEdit*>(now) || !field)
                return;
            QTimer::singleShot(800, &root, [&root] { showStayingToast(&root, QStringLiteral("Invitation envoyée à dan@acme.example")); });
            once->deleteLater();
        });
    }
    if (scene == u"login" || scene == u"keyring-hang" || fresh)
        return app.exec();
    korvane::fireAndForget(signInBob(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));
    const QString section = parser.value(sectionOption);
    const int tab = parser.value(tabOption).toInt();
    bool started = false;
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&](const QString& location) {
        if (location != QLatin1String("/") || started)
            return;
        started = true;
        QTimer::singleShot(scene == u"details" ? 2000 : 600, &root, [&] {
            auto* frame = root.findChild<korvane::RootScaffold*>();
            if (!frame)
                return;
            if ((scene == u"home" || scene == u"acme") && parser.isSet(toastOption)) {
                QTimer::singleShot(1500, &root, [&root] {
                    showStayingToast(&root, QStringLiteral("« Rapport.docx » ajouté aux favoris"));
                });
            }
            if (scene == u"acme") {
                frame->selectDrive(QStringLiteral("d-acme"));
            } else if (scene == u"settings" || scene == u"invitation") {
                frame->selectSidebarEntry(QStringLiteral("settings"));
                QTimer::singleShot(300, &root, [&root, section, scene] {
                    if (auto* entry = named<QAbstractButton>(&root, qPrintable(QStringLiteral("railEntry-") + section)))
                        entry->click();
                    if (scene != u"invitation")
                        return;
                    if (auto* join = named<korvane::AppListTile>(&root, "joinOrganizationEntry"))
                        Q_EMIT join->clicked();
                    QTimer::singleShot(300, &root, [&root] {
                        if (auto* field = named<korvane::AppTextField>(&root, "invitationLinkField"))
                            field->setText(QStringLiteral("https://share.example.com/invitations/tok-globex"));
                    });
                });
            } else if (scene == u"organization") {
                frame->selectDrive(QStringLiteral("d-acme"));
                const bool toast = parser.isSet(toastOption);
                QTimer::singleShot(800, &root, [frame, toast, &root] {
                    frame->selectSidebarEntry(QStringLiteral("organization"));
                    if (toast) {
                        QTimer::singleShot(1500, &root, [&root] {
                            showStayingToast(&root, QStringLiteral("Invitation envoyée à dan@acme.example"));
                        });
                    }
                });
            } else if (scene == u"public") {
                root.router().go(QStringLiteral("/p/") + korvane::test::FakePublicLinks::folderToken);
            } else if (scene == u"drawer") {
                frame->openDrawer();
            } else if (scene == u"details") {
                // The dialog as the item menu's "Détails" opens it on a page too narrow
                // for the docked panel.
                const korvane::FilesBrowserPageDependencies files = dependencies.filesBrowser();
                const auto* loaded = files.browser.as<korvane::FilesBrowserLoaded>();
                if (!loaded) {
                    qWarning("newcomer preview: the files are not listed yet");
                    return;
                }
                for (const korvane::DriveItem& item : loaded->items) {
                    if (item.name != u"Rapport.docx")
                        continue;
                    korvane::DetailsDialogContext context;
                    context.browser = &files.browser;
                    context.thumbnails = files.thumbnails;
                    context.makeActivityTab = files.makeActivityTab;
                    context.makeSharesTab = files.makeSharesTab;
                    context.collaborationTabs = files.collaborationTabs;
                    context.ownerLabel = QStringLiteral("Moi");
                    korvane::openDetailsDialog(frame, context, item, tab);
                }
            }
        });
    });
    return app.exec();
}
