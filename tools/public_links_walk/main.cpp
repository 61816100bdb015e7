// The application as a user meets it, over the loopback fake service, for walks through
// the window with xdotool: `--signed-in` (default) signs in and shows the files, whose
// settings lead to "Ouvrir un lien partagé"; `--signed-out` stays on the sign-in screen
// and opens "/p" as a link to it would (`--open /p/<token>`: that link). `--width`, `--height`, `--theme dark`;
// `--upload-delay <ms>`: the service answers a visitor's upload that long after it.
// The links: a folder "Vacances" behind the password "soleil" (photos and notes), the
// standard file, folder, expired and revoked links (their tokens are printed).
// With `--map <file>`, the centres of the named widgets on screen, of the buttons by
// their text and of the rows of a shared folder by name are written to the file twice a
// second, as "name x y" lines in screen coordinates, for the walk's clicks.
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/theme/theme_cubit.h"
#include "l10n/qt_translations.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_public_links.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>

namespace {

using korvane::test::FakePublicLinks;
using korvane::test::FakeResponse;

const QString kHolidayToken = QStringLiteral("VacancesPhotos001");

QCoro::Task<> signIn(korvane::AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    co_await session->login(email, password);
}

QByteArray photo(QColor sky, QColor sea)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 1200, 480, sky);
    painter.fillRect(0, 480, 1200, 320, sea);
    painter.setBrush(QColor(0xffd54f));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(900, 200), 90, 90);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

QJsonObject entry(const QString& name, bool folder, qint64 size, const QString& mime, const QString& modified)
{
    QJsonObject object { { "name", name }, { "type", folder ? "folder" : "file" }, { "modifiedAt", modified } };
    if (!folder)
        object.insert("sizeBytes", size);
    if (!mime.isEmpty())
        object.insert("mimeType", mime);
    return object;
}

FakePublicLinks walkLinks()
{
    FakePublicLinks links = FakePublicLinks::standardLinks();
    FakePublicLinks::Link holiday;
    holiday.metadata = QJsonObject { { "name", "Vacances" }, { "type", "folder" }, { "state", "password_required" },
        { "passwordRequired", true }, { "sharedBy", "Jeanne Martin" }, { "sharedAt", "2025-08-09T10:00:00Z" },
        { "permissions", QJsonObject { { "canView", true }, { "canDownload", true } } } };
    holiday.password = QStringLiteral("soleil");
    const QByteArray beach = photo(QColor(0x81d4fa), QColor(0x0277bd));
    const QByteArray harbour = photo(QColor(0xffcc80), QColor(0x00695c));
    holiday.files.insert("Plage.jpg", beach);
    holiday.files.insert("Port.jpg", harbour);
    holiday.files.insert("Programme.txt", "Lundi : plage\nMardi : port\n");
    holiday.children.insert({}, QJsonArray {
        entry("Plage.jpg", false, beach.size(), "image/jpeg", "2025-08-09T09:12:00Z"),
        entry("Port.jpg", false, harbour.size(), "image/jpeg", "2025-08-10T17:40:00Z"),
        entry("Programme.txt", false, 28, "text/plain", "2025-02-01T08:00:00Z"),
    });
    links.links.insert(kHolidayToken, holiday);
    return links;
}

// Where the walk can click: named widgets, buttons by text, rows of a shared folder.
void writeMap(const QString& path, QWidget* window)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    if (QWidget* focused = QApplication::focusWidget())
        out << "#focus " << focused->metaObject()->className() << ' ' << focused->objectName() << ' '
            << (focused->parentWidget() ? focused->parentWidget()->objectName() : QString()) << '\n';
    const auto centre = [](QWidget* widget, const QRect& local) { return widget->mapToGlobal(local.center()); };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->width() <= 0)
            continue;
        // Covered by a page pushed over it, or beyond the window's edge: not reachable.
        const QPoint mid = centre(widget, widget->rect());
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
        if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            for (int row = 0; row < table->rowCount(); ++row) {
                QTableWidgetItem* item = table->item(row, 0);
                const QRect rect = table->visualItemRect(item);
                if (item && !rect.isEmpty())
                    out << "row:" << item->text().replace(QLatin1Char(' '), QLatin1Char('_')) << ' '
                        << centre(table->viewport(), rect).x() << ' ' << centre(table->viewport(), rect).y() << '\n';
            }
        }
    }
    file.close();
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".part"), path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // As the application does at start: the file pickers Qt draws itself speak French.
    korvane::QtTranslations::install(app, QStringLiteral("fr"));
    QApplication::setApplicationName(QStringLiteral("korvane-public-links-walk"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption signedOut(QStringLiteral("signed-out"), QStringLiteral("stay signed out, on \"/p\""));
    const QCommandLineOption openOption(QStringLiteral("open"),
        QStringLiteral("signed out, the path opened as a link would (\"/p\" by default)"), QStringLiteral("path"),
        QStringLiteral("/p"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1440"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("window height"), QStringLiteral("pixels"), QStringLiteral("900"));
    const QCommandLineOption mapOption(
        QStringLiteral("map"), QStringLiteral("file the clickable places are written to"), QStringLiteral("file"));
    const QCommandLineOption uploadDelayOption(QStringLiteral("upload-delay"),
        QStringLiteral("milliseconds before the service answers an upload"), QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({ signedOut, openOption, themeOption, widthOption, heightOption, mapOption, uploadDelayOption });
    parser.process(app);

    korvane::test::RootFixture fixture;
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    fixture.service.on("GET", "/api/v1/drives",
        FakeResponse::data(QJsonArray { korvane::test::rootDriveJson("d-me", "PERSONAL") }));
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    mine.addFolder(mine.rootId(), QStringLiteral("Documents"));
    mine.addFile(mine.rootId(), QStringLiteral("Budget.xlsx"), QStringLiteral("application/vnd.ms-excel"), 48'000);
    mine.serve(fixture.service);
    fixture.service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::data(QJsonArray {}));
    FakePublicLinks links = walkLinks();
    links.uploadAnswerDelayMs = parser.value(uploadDelayOption).toInt();
    links.serve(fixture.service);

    QTextStream(stdout) << "dossier protégé " << kHolidayToken << " (soleil), expiré " << FakePublicLinks::expiredToken
                        << ", révoqué " << FakePublicLinks::revokedToken << Qt::endl;

    korvane::KorvaneApp root(korvane::rootViewDependencies(*fixture.locator));
    root.move(0, 0);
    root.resize(parser.value(widthOption).toInt(), parser.value(heightOption).toInt());
    root.show();
    QTimer toLanding;
    if (parser.isSet(signedOut)) {
        // Once the sign-in screen shows, "/p" opens as a link to it would.
        const QString opened = parser.value(openOption);
        QObject::connect(&toLanding, &QTimer::timeout, &root, [&root, &toLanding, opened] {
            if (root.router().location() != QLatin1String("/login"))
                return;
            toLanding.stop();
            root.router().go(opened);
        });
        toLanding.start(200);
    } else {
        korvane::fireAndForget(signIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("walk"));
    }
    QTimer map;
    if (parser.isSet(mapOption)) {
        const QString path = parser.value(mapOption);
        QObject::connect(&map, &QTimer::timeout, &root, [path, &root] { writeMap(path, &root); });
        map.start(500);
    }
    return app.exec();
}
