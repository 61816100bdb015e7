/*
 * Drives the public share page, the landing page and the viewers and panels they hold with real
 * clicks and key presses, then checks the labels shown, the requests that reached the fake service
 * and the files saved in a temporary folder. A test that needs the service builds its own
 * PagesFixture, starts it, and changes link data or canned answers before the step that will ask
 * for them. Answers arrive through the event loop, so results are polled with waitUntil or awaited
 * with a QSignalSpy rather than read at once. Widgets are found by object name and the French
 * texts are compared literally, so changing either in the product means changing it here too.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/manual_timer_source.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/sharing/application/public_consumer_cubit.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/domain/archive_listing.h"
#include "features/sharing/presentation/public_comments_panel.h"
#include "features/sharing/presentation/public_file_view.h"
#include "features/sharing/presentation/image_viewer.h"
#include "features/sharing/presentation/public_file_viewer.h"
#include "features/sharing/presentation/public_link_landing_page.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "features/sharing/presentation/share_password_gate.h"
#include "features/sharing/presentation/share_status_screens.h"
#include "features/sharing/presentation/text_viewer.h"
#include "public_fixture.h"
#include "support/fake_previews.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace korvane;
using korvane::test::FakePreviews;
using korvane::test::FakePublicLinks;
using korvane::test::FakeResponse;
using korvane::test::PublicFixture;
using korvane::test::waitUntil;

namespace {

// Whether a label showing exactly `text` is visible in the widget.
bool showsText(const QWidget* root, const QString& text)
{
    // The search goes through all descendants. isVisibleTo(root) asks whether the label would be
    // visible if root were, so this also works on a widget that was never shown, while a label
    // inside a hidden section doesn't count.
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(root))
            return true;
    }
    return false;
}

// Stands in for a viewer's fetch and counts how often it is asked. The bytes are taken by value
// because a coroutine keeps its parameters in its own frame, which outlives the calling lambda's
// expression; the counter is only pointed to and must outlive the viewer.
QCoro::Task<QByteArray> countedBytes(int* calls, QByteArray bytes)
{
    // A QCoro::Task runs as soon as it is called, so the count rises even if the caller never
    // awaits the result.
    ++*calls;
    co_return bytes;
}

// Adds a private download folder to the service fixture. The context it hands out holds plain
// pointers to the fixture's datasource and clock, so the fixture must outlive the page; the tests
// get this by declaring it first, since locals are destroyed in reverse order.
struct PagesFixture : PublicFixture {
    QTemporaryDir downloads;

    PublicPagesContext context()
    {
        // The path is copied into the save callback, which therefore keeps no reference to the
        // fixture. The folder itself still disappears with the QTemporaryDir.
        const QString folder = downloads.path();
        // Navigation is left empty here; a test that checks where a click leads sets its own go on
        // the returned context.
        return PublicPagesContext { .datasource = remote.get(),
            .clock = &clock,
            .save = [folder](QString name, PublicDownloadFill fill) {
                return savePublicDownloadIn(folder, std::move(name), std::move(fill));
            },
            .go = {},
            .productWebsite = QUrl(QStringLiteral("https://korvane.example")) };
    }
};

} // namespace

// The share page and the landing page against the loopback service, offscreen.
class PublicPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The archive preview's module is found beside the program in a real run; here it is
    // named, so the class passes on its own and not only after another class named it.
    void initTestCase() { setArchiveListingModulePath(QStringLiteral(KORVANE_ARCHIVE_LISTING_MODULE_PATH)); }

    // The skeleton has to be there as soon as the constructor returns, because nothing in this
    // test lets the event loop run before the check.
    void aRouteWithoutTokenShowsTheSkeletonAndAsksNothing()
    {
        PagesFixture fixture;
        QVERIFY(fixture.start());
        PublicShareConsumerPage page(fixture.context(), QString());
        QVERIFY(page.findChild<ShareLoadingSkeleton*>());
        QVERIFY(fixture.service.requests().isEmpty());
    }

    // A single-file link: header facts without a modification date, the preview, the
    // comments the link allows, and the download into the folder.
    void aSharedFileIsShownAndDownloaded()
    {
        // Follows one link through the whole page: metadata first, then comments and preview, then
        // the download. Each stage is waited for separately, since they come from different
        // answers and no order between them is assumed.
        PagesFixture fixture;
        QVERIFY(fixture.start());
        PublicShareConsumerPage page(fixture.context(), FakePublicLinks::fileToken);
        page.resize(1200, 900);
        page.show();
        // The view is looked up only once the wait has passed, because the page creates it after
        // the metadata has arrived.
        QVERIFY(waitUntil([&] { return page.findChild<PublicFileView*>() != nullptr; }));
        auto* view = page.findChild<PublicFileView*>();
        QVERIFY(waitUntil([&] { return showsText(view, QStringLiteral("Merci !")); }));
        QVERIFY(waitUntil([&] { return view->findChild<TextViewer*>() != nullptr; }));
        QCOMPARE(view->findChild<TextViewer*>()->view()->toPlainText(), QStringLiteral("Bonjour depuis le partage."));
        // The facts are read from the label's tooltip, not from its text. Only the start is
        // compared, so further facts may follow the file type.
        const QString facts = view->findChild<QLabel*>(QStringLiteral("shared-file-facts"))->toolTip();
        QVERIFY(facts.startsWith(QStringLiteral("Partagé par Jeanne Martin  •  1 août 2024  •  Fichier TXT")));
        QVERIFY(!facts.contains(QStringLiteral("Modifié le")));
        // The spy has to exist before the click, or a signal emitted early would be missed and
        // wait() would time out.
        QSignalSpy finished(view, &PublicFileView::downloadFinished);
        view->findChild<AppButton*>(QStringLiteral("shared-file-download"))->click();
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().first().toBool(), true);
        // The comparison covers the whole listing, so a second visible file left in the folder,
        // such as a partial download, would fail it as well as a wrong name.
        QCOMPARE(QDir(fixture.downloads.path()).entryList(QDir::Files), QStringList({ "rapport.txt" }));
        // The session-less link never sent a session header.
        for (const auto& request : fixture.service.requests())
            QVERIFY(!request.hasHeader("x-public-session-token"));
    }

    // What others wrote, ten thousand characters without a blank (the file's name, who
    // shared it, a comment), is shown within the page, which keeps its width.
    void longTextsOfOthersKeepThePageWidth()
    {
        PagesFixture fixture;
        QVERIFY(fixture.start());
        const QString longText = QString(10'000, QLatin1Char('w'));
        // Taken by reference, so the edits reach the fake service's own data. They are made before
        // the page is built, and its first metadata answer already carries them.
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::fileToken];
        link.metadata.insert("name", longText + ".txt");
        // The tags make this a text that a QLabel left on automatic format would treat as rich
        // text, a different layout path from the plain name.
        link.metadata.insert("sharedBy", "<b>" + longText + "</b>");
        link.comments = QJsonArray { QJsonObject { { "authorName", longText }, { "message", longText },
            { "createdAt", "2024-08-03T10:00:00Z" } } };
        PublicShareConsumerPage page(fixture.context(), FakePublicLinks::fileToken);
        page.resize(1200, 900);
        page.show();
        QVERIFY(waitUntil([&] { return page.findChild<PublicFileView*>() != nullptr; }));
        auto* view = page.findChild<PublicFileView*>();
        // In the served data only the comment's author and message are exactly longText: the name
        // ends in ".txt" and the sharer is wrapped in tags. The match therefore shows that the
        // comments are in before the width is measured.
        QVERIFY(waitUntil([&] { return showsText(view, longText); }));
        QVERIFY(waitUntil([&] { return view->findChild<TextViewer*>() != nullptr; }));
        // A layout whose minimum exceeds the window's width forces the window to grow, so the hint
        // is checked as well as the final width. With 10,000 characters and no place to break, one
        // label that neither wraps anywhere nor shortens its text would be enough to go past 1200.
        // The measured width is printed on failure.
        QVERIFY2(page.minimumSizeHint().width() <= 1200, qPrintable(QString::number(page.minimumSizeHint().width())));
        QCOMPARE(page.width(), 1200);
    }

    // The link's whole permissions object is replaced, leaving canView alone. Both the download
    // button and the comments panel must then be absent, not merely hidden, since findChild also
    // finds hidden widgets. The page needs no show() for this.
    void withoutTheDownloadRightThereIsNoButton()
    {
        PagesFixture fixture;
        QVERIFY(fixture.start());
        fixture.links.links[FakePublicLinks::fileToken].metadata.insert("permissions", QJsonObject { { "canView", true } });
        PublicShareConsumerPage page(fixture.context(), FakePublicLinks::fileToken);
        QVERIFY(waitUntil([&] { return page.findChild<PublicFileView*>() != nullptr; }));
        QVERIFY(!page.findChild<AppButton*>(QStringLiteral("shared-file-download")));
        QVERIFY(!page.findChild<QWidget*>(QStringLiteral("public-comments-panel")));
    }

    // The two kinds of page name their download button differently, so each row carries the token
    // and the object name that goes with it.
    void aSnackbarStandsInTheCorner_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("download");
        QTest::newRow("shared file") << FakePublicLinks::fileToken << "shared-file-download";
        QTest::newRow("shared folder") << FakePublicLinks::folderToken << "share-folder-zip";
    }

    // A download's snackbar on a share page stands in the window's top right corner; once
    // it is gone "Se connecter" answers a click.
    void aSnackbarStandsInTheCorner()
    {
        QFETCH(QString, token);
        QFETCH(QString, download);
        PagesFixture fixture;
        QVERIFY(fixture.start());
        // The go callback captures this list by reference, so it is declared before the window
        // that owns the page.
        QStringList visited;
        PublicPagesContext context = fixture.context();
        context.go = [&visited](const QString& path) { visited.append(path); };
        QWidget window;
        ThemeApplier::applyTo(&window, AppTheme::light());
        window.resize(1000, 700);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The page sits in a plain window without margins, so positions inside the page and the
        // window's corner can be compared directly. The window owns the page as its parent.
        layout->addWidget(new PublicShareConsumerPage(context, token, &window));
        korvane::test::ManualTimerSource timers;
        KorvaToast* toasts = KorvaToast::of(&window);
        // The timer source and the animation setting are replaced before the page can raise its
        // first snackbar, so that snackbar already runs under them.
        toasts->setTimerSource(&timers);
        toasts->setAnimationsEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The lookup uses QAbstractButton so that one line serves both rows, whatever button class
        // each page uses.
        QVERIFY(waitUntil([&] {
            auto* button = window.findChild<QAbstractButton*>(download);
            return button && button->isVisible();
        }));

        window.findChild<QAbstractButton*>(download)->click();
        QVERIFY(waitUntil([&] { return toasts->active().size() == 1; }));
        QCOMPARE(toasts->active().first()->spec().message, QStringLiteral("Téléchargement lancé"));
        auto* bar = window.findChild<QWidget*>(QStringLiteral("share-app-bar"));
        auto* signIn = bar->findChild<AppButton*>(QStringLiteral("share-sign-in"));
        // The button's rectangle is put in window coordinates while the snackbar is still up,
        // because childAt() and the later click work from a point in the window.
        const QRect signInRect(signIn->mapTo(&window, QPoint(0, 0)), signIn->size());
        ToastView* toast = toasts->active().first();
        QVERIFY(toast->isVisible());
        // QRect::right() is left + width - 1, hence the extra -1: in a window 1000 wide, an offset
        // of e puts the card's last pixel column at 999 - e.
        QCOMPARE(toast->cardGeometry().right(), window.width() - ToastView::kEdgeOffset - 1);
        QCOMPARE(toast->cardGeometry().top(), ToastView::kEdgeOffset);
        toasts->dismiss(toast);
        QCoreApplication::processEvents();

        // childAt() returns the topmost child at that point. If a layer of the snackbar still
        // covered the corner after the dismissal, it would be returned here instead of the button.
        QWidget* hit = window.childAt(signInRect.center());
        QVERIFY(hit == signIn || signIn->isAncestorOf(hit));
        // The click goes to the widget found on top, with the point mapped into its own
        // coordinates. Calling click() on the button would succeed even if something lay over it.
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(&window, signInRect.center()));
        QCOMPARE(visited, QStringList({ "/login" }));
    }

    // The button waits for a password; Enter sends whatever is typed. A refused password
    // reads "Mot de passe incorrect"; a failure of the network says what happened.
    void theGateTellsARefusedPasswordFromAFailedCheck()
    {
        // Goes through two attempts on one page: an empty password that the service refuses, then
        // a typed one whose request loses its connection. The two must end in different texts.
        PagesFixture fixture;
        QVERIFY(fixture.start());
        PublicShareConsumerPage page(fixture.context(), FakePublicLinks::protectedToken);
        page.show();
        QVERIFY(waitUntil([&] { return page.findChild<SharePasswordGate*>() != nullptr; }));
        auto* button = page.findChild<AppButton*>(QStringLiteral("share-password-submit"));
        QVERIFY(!button->isEnabled());
        auto* field = page.findChild<AppTextField*>(QStringLiteral("share-password"));
        // The button is still disabled here, yet Enter must send the empty password. The single
        // auth request counted below is this one.
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return showsText(&page, QStringLiteral("Mot de passe incorrect")); }));
        QCOMPARE(fixture.service.requestsTo("POST", "/api/v1/public/:token/auth").size(), 1);
        // A refused share password must not be mistaken for an expired account session, which
        // would set off a token refresh.
        QCOMPARE(fixture.refreshCalls, 0);

        // From here on the auth route drops the connection, so the right password can't be checked
        // at all.
        fixture.service.on("POST", "/api/v1/public/:token/auth", FakeResponse::dropConnection());
        // The field is looked up again rather than reused, since the page may have rebuilt its
        // gate after the refusal and left the earlier pointer dangling.
        field = page.findChild<AppTextField*>(QStringLiteral("share-password"));
        QTest::keyClicks(field->lineEdit(), QStringLiteral("secret"));
        QVERIFY(page.findChild<AppButton*>(QStringLiteral("share-password-submit"))->isEnabled());
        page.findChild<AppButton*>(QStringLiteral("share-password-submit"))->click();
        QVERIFY(waitUntil([&] {
            const auto* gate = page.findChild<SharePasswordGate*>();
            return gate && gate->isVisible() && page.cubit().as<PublicFolderPasswordRequired>()->failure;
        }));
        const Failure failure = *page.cubit().as<PublicFolderPasswordRequired>()->failure;
        QCOMPARE(failure.kind(), FailureKind::Network);
        // The expected text comes from the same function the page uses, so its wording isn't fixed
        // here. What is fixed is that it isn't empty, that it differs from the refusal text and
        // that the page shows it.
        const QString said = sharePasswordErrorText(failure, &page);
        QVERIFY(!said.isEmpty() && said != QLatin1String("Mot de passe incorrect"));
        QVERIFY(waitUntil([&] { return showsText(&page, said); }));
    }

    // Checks the text tables without a page. revoked and ready share the general title while
    // otpRequired has its own, and the titles without accents are the expected spelling.
    void statusTexts()
    {
        QCOMPARE(shareUnavailableText(PublicShareUnavailableReason::expired).title, QStringLiteral("Ce partage a expire"));
        QCOMPARE(shareUnavailableText(PublicShareUnavailableReason::accessDenied).title,
            QStringLiteral("Vous n'avez pas acces a ce contenu"));
        QCOMPARE(shareConditionalText(PublicLinkState::revoked).title, QStringLiteral("Accès conditionnel"));
        QCOMPARE(shareConditionalText(PublicLinkState::ready).title, QStringLiteral("Accès conditionnel"));
        QCOMPARE(shareConditionalText(PublicLinkState::otpRequired).title, QStringLiteral("Code de verification requis"));
    }

    // Expiry is a property of the link's answer, so the page must move from its loading state to
    // the unavailable screen without any input.
    void anExpiredLinkShowsItsScreen()
    {
        PagesFixture fixture;
        QVERIFY(fixture.start());
        PublicShareConsumerPage page(fixture.context(), FakePublicLinks::expiredToken);
        page.show();
        QVERIFY(waitUntil([&] { return showsText(&page, QStringLiteral("Ce partage a expire")); }));
        QVERIFY(page.findChild<ShareUnavailableScreen*>());
    }

    // Pins the viewer height for a low, a high and a middle input: 500 gives 360, 1200 gives 900
    // and 800 gives 580. Of the four addresses only the https one may be opened; http, a local
    // file and an empty URL are refused.
    void viewerHeightAndWebsite()
    {
        QCOMPARE(publicViewerHeight(500), 360);
        QCOMPARE(publicViewerHeight(1200), 900);
        QCOMPARE(publicViewerHeight(800), 580);
        QVERIFY(isOpenableProductWebsite(QUrl(QStringLiteral("https://korvane.example/"))));
        QVERIFY(!isOpenableProductWebsite(QUrl(QStringLiteral("http://korvane.example/"))));
        QVERIFY(!isOpenableProductWebsite(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!isOpenableProductWebsite(QUrl()));
    }

    // Markdown is drawn without HTML and without loading anything it points to; its
    // links do nothing.
    void markdownLoadsNothing()
    {
        // The picture file really exists and holds recognizable bytes, so a viewer that did read
        // it would be caught by the comparison at the end, not excused by a missing file.
        QTemporaryDir dir;
        QFile picture(dir.filePath(QStringLiteral("p.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("not really");
        picture.close();
        const QString markdown = QStringLiteral("# Titre\n\n![local](file://%1) ![distant](https://x.example/i.png)\n\n"
                                                "<b>gras</b> [lien](https://x.example)\n")
                                     .arg(picture.fileName());
        // The second argument turns on the Markdown reading of the text.
        TextViewer viewer(markdown, true);
        viewer.resize(600, 400);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // The tags must survive as literal characters; had the HTML been interpreted, the plain
        // text would hold only "gras".
        QVERIFY(viewer.document()->toPlainText().contains(QStringLiteral("<b>gras</b>")));
        // Without this flag the text view doesn't react to clicks on links.
        QVERIFY(!(viewer.view()->textInteractionFlags() & Qt::LinksAccessibleByMouse));
        // A blank picture stands in for the file, which is never read.
        const QVariant stand = viewer.document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture.fileName()));
        QVERIFY(stand.toByteArray() != QByteArray("not really"));
        QCOMPARE(QImage::fromData(stand.toByteArray()).size(), QSize(1, 1));
    }

    // Each row gives a file name, a type, the bytes a fetch would return, how many fetches are
    // allowed and the text that must appear. Zero fetches means that the name and type alone
    // decide; one means that the bytes were needed to find out they can't be shown.
    void viewersFetchOnlyWhatTheyShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("fetches");
        QTest::addColumn<QString>("shown");
        QTest::newRow("office document") << "lettre.docx" << "application/msword" << QByteArray("x") << 0
                                         << "Aperçu indisponible — téléchargez le fichier.";
        // An empty type is passed on as no type at all, so the viewer has only the file's ending
        // to go by.
        QTest::newRow("video") << "clip.mp4" << "" << QByteArray("x") << 0 << "Téléchargez le fichier pour lire la vidéo.";
        QTest::newRow("undecodable svg") << "logo.svg" << "image/svg+xml" << QByteArray("<svg") << 1
                                         << "Impossible d'afficher l'image.";
        // A small file announcing a huge picture or an endless strip is refused, not decoded.
        QTest::newRow("picture announcing 60000 x 60000")
            << "bombe.png" << "image/png" << FakePreviews::announcing("PNG", QSize(60000, 60000)) << 1
            << "Impossible d'afficher l'image.";
        QTest::newRow("picture announcing 65000 x 40")
            << "bande.jpg" << "image/jpeg" << FakePreviews::announcing("JPEG", QSize(65000, 40)) << 1
            << "Impossible d'afficher l'image.";
        // The length is given because the last byte is zero: built from the literal alone,
        // QByteArray would stop there and hold three bytes.
        QTest::newRow("plain .gz") << "file.gz" << "application/gzip" << QByteArray("\x1f\x8b\x08\x00", 4) << 1
                                   << "Archive illisible.";
        // An answer without bytes counts as a failed preview, not as an empty text file.
        QTest::newRow("empty answer") << "a.txt" << "" << QByteArray() << 1
                                      << "Impossible de charger l'apercu du fichier.";
    }

    void viewersFetchOnlyWhatTheyShow()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QByteArray, bytes);
        QFETCH(int, fetches);
        QFETCH(QString, shown);
        // Declared before the viewer, because the fetch callback writes to it through a reference.
        int calls = 0;
        PublicFileViewer viewer(name, mime.isEmpty() ? std::nullopt : std::optional<QString>(mime), std::nullopt,
            [&calls, bytes] { return countedBytes(&calls, bytes); });
        viewer.resize(600, 400);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QVERIFY(waitUntil([&] {
            if (showsText(&viewer, shown))
                return true;
            // The image viewer paints its message itself.
            const auto* image = viewer.findChild<ImageViewer*>();
            // There is no label to find in this case, so the lack of a picture stands for the
            // message, and only in rows that expect that message.
            return image && !image->hasPicture() && shown == QLatin1String("Impossible d'afficher l'image.");
        }));
        // Compared after the message has appeared, so the viewer has settled; a second fetch for
        // the same file would fail this as well.
        QCOMPARE(calls, fetches);
    }

    // The announced size is one byte past the cap. The fallback card must be there right after
    // construction, which shows that the decision rests on the size alone and doesn't wait for any
    // data.
    void aFileBeyondThePreviewCapIsNotFetched()
    {
        int calls = 0;
        PublicFileViewer viewer(QStringLiteral("huge.txt"), std::nullopt, PublicFileViewer::kPreviewCap + 1,
            [&calls] { return countedBytes(&calls, "x"); });
        QVERIFY(viewer.findChild<QWidget*>(QStringLiteral("viewer-fallback-card")));
        QCOMPARE(calls, 0);
    }

    // After a refused password the metadata comes back with the error under the field;
    // a failed check says the check failed.
    void theLandingPageTellsAWrongPasswordFromAFailedCheck()
    {
        // Opens a protected link, sends a wrong password, then sends it again over a dropped
        // connection, and expects a different text each time.
        PagesFixture fixture;
        QVERIFY(fixture.start());
        PublicLinkLandingPage page(fixture.context());
        page.show();
        auto* link = page.findChild<AppTextField*>(QStringLiteral("landing-link"));
        auto* open = page.findChild<AppButton*>(QStringLiteral("landing-open"));
        // Blanks alone don't count as a link, so the button stays disabled.
        QTest::keyClicks(link->lineEdit(), QStringLiteral("   "));
        QVERIFY(!open->isEnabled());
        link->lineEdit()->clear();
        // A whole address on a foreign host is pasted. Only the token in it matters: the requests
        // still go to the fixture's service, where that token is known.
        QTest::keyClicks(link->lineEdit(), "https://ailleurs.example/p/" + FakePublicLinks::protectedToken);
        open->click();
        QVERIFY(waitUntil([&] { return page.findChild<QWidget*>(QStringLiteral("landing-password-section")); }));
        // The section for the password and the download button exclude each other until the
        // password has been accepted.
        QVERIFY(!page.findChild<AppButton*>(QStringLiteral("landing-download")));
        QTest::keyClicks(page.findChild<AppTextField*>(QStringLiteral("landing-password"))->lineEdit(), "nope");
        page.findChild<AppButton*>(QStringLiteral("landing-password-submit"))->click();
        QVERIFY(waitUntil([&] { return showsText(&page, QStringLiteral("Mot de passe incorrect")); }));
        // The refused password stays in the field, which is why the second attempt below can
        // submit without typing anything.
        QCOMPARE(page.findChild<AppTextField*>(QStringLiteral("landing-password"))->text(), QStringLiteral("nope"));

        fixture.service.on("POST", "/api/v1/public/:token/auth", FakeResponse::dropConnection());
        page.findChild<AppButton*>(QStringLiteral("landing-password-submit"))->click();
        QVERIFY(waitUntil([&] { return showsText(&page, QStringLiteral("Vérification impossible. Réessayez.")); }));
        // Checked after both attempts: neither the refusal nor the dropped connection may refresh
        // or end the account's session.
        QCOMPARE(fixture.refreshCalls, 0);
        QCOMPARE(fixture.sessionEnds, 0);
    }

    // The right password typed and Entrée: the keyboard lands on "Télécharger", so a
    // second Entrée downloads, and then on "Ouvrir un autre lien"; it is never left on
    // the page. The ring goes on with it when "Télécharger" was reached by Tab.
    void theKeyboardGoesOnToTheDownloadOnceThePasswordIsTaken_data()
    {
        // The column decides whether the test leaves the download button and comes back by Tab
        // before pressing Enter.
        QTest::addColumn<bool>("tabbed");
        QTest::newRow("Entrée at once") << false;
        QTest::newRow("Télécharger reached by Tab") << true;
    }

    void theKeyboardGoesOnToTheDownloadOnceThePasswordIsTaken()
    {
        QFETCH(bool, tabbed);
        PagesFixture fixture;
        QVERIFY(fixture.start());
        PublicLinkLandingPage page(fixture.context());
        page.show();
        page.activateWindow();
        // Qt gives keyboard focus only within the active window, so every hasFocus() below depends
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto* link = page.findChild<AppTextField*>(QStringLiteral("landing-link"));
        link->lineEdit()->setFocus();
        QTest::keyClicks(link->lineEdit(), FakePublicLinks::protectedToken);
        QTest::keyClick(link->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return page.findChild<QWidget*>(QStringLiteral("landing-password-section")); }));
        // The test never focuses the password field itself; the page has to move the focus there
        // when the section appears. The field is looked up on each poll because it may not exist
        // yet.
        QVERIFY(waitUntil([&] {
            auto* field = page.findChild<AppTextField*>(QStringLiteral("landing-password"));
            return field && field->lineEdit()->hasFocus();
        }));
        auto* password = page.findChild<AppTextField*>(QStringLiteral("landing-password"))->lineEdit();
        QTest::keyClicks(password, QStringLiteral("secret"));
        QTest::keyClick(password, Qt::Key_Return);
        AppButton* download = nullptr;
        // The lambda assigns the outer pointer on each poll, so once the wait passes it holds the
        // button that has the focus.
        QVERIFY(waitUntil([&] {
            download = page.findChild<AppButton*>(QStringLiteral("landing-download"));
            return download && download->hasFocus();
        }));
        // The page moved the focus here by itself, so the button must not count as reached by
        // keyboard, although the password was sent with Enter.
        QVERIFY(!KeyboardFocusRing::wasReachedByKeyboard(download));
        if (tabbed) {
            // Backtab leaves the button and Tab returns to it, which makes the same focus one
            // reached by keyboard. The receiver is asked for anew each time, since the first key
            // press has already moved the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(download->hasFocus());
            QVERIFY(KeyboardFocusRing::wasReachedByKeyboard(download));
        }
        QTest::keyClick(download, Qt::Key_Return);
        AppButton* again = nullptr;
        QVERIFY(waitUntil([&] {
            again = page.findChild<AppButton*>(QStringLiteral("landing-again"));
            return again && again->hasFocus();
        }));
        // The next button inherits the state of the one it replaces: no ring after going straight
        // on with Enter, a ring after Tab.
        QCOMPARE(KeyboardFocusRing::wasReachedByKeyboard(again), tabbed);
    }

    // An expired link keeps its download button, disabled; a link whose owner turned
    // downloads off shows the notice instead.
    void theLandingPageOffersTheDownloadTheLinkAllows_data()
    {
        // extra holds the metadata fields to lay over the shared file's own, and expected names
        // the state the download area must end in.
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("expected");
        QTest::newRow("expired") << QJsonObject { { "expiresAt", "2020-01-01T00:00:00Z" } } << "disabled";
        QTest::newRow("downloads off") << QJsonObject { { "disableDownload", true } } << "notice";
        // An empty permissions object means that nothing is granted; it must not be read as a link
        // without restrictions.
        QTest::newRow("empty permissions") << QJsonObject { { "permissions", QJsonObject {} } } << "notice";
        QTest::newRow("open") << QJsonObject { { "expiresAt", "2031-03-01T18:30:00Z" } } << "enabled";
    }

    void theLandingPageOffersTheDownloadTheLinkAllows()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, expected);
        PagesFixture fixture;
        QVERIFY(fixture.start());
        QJsonObject& metadata = fixture.links.links[FakePublicLinks::fileToken].metadata;
        // Only the keys named in the row are replaced, and the rest of the link's metadata stays
        // as the fixture made it. This happens before the page asks for the link.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            metadata.insert(it.key(), it.value());
        PublicLinkLandingPage page(fixture.context());
        page.show();
        QTest::keyClicks(page.findChild<AppTextField*>(QStringLiteral("landing-link"))->lineEdit(), FakePublicLinks::fileToken);
        page.findChild<AppButton*>(QStringLiteral("landing-open"))->click();
        QVERIFY(waitUntil([&] { return page.findChild<QWidget*>(QStringLiteral("landing-metadata")); }));
        const auto* button = page.findChild<AppButton*>(QStringLiteral("landing-download"));
        const bool notice = page.findChild<QWidget*>(QStringLiteral("landing-download-disabled")) != nullptr;
        // The notice is looked at first, so it wins over a button that might stand beside it. No
        // row expects "none"; it is there so that a missing button fails with a readable word.
        const QString actual = notice ? QStringLiteral("notice")
            : !button                 ? QStringLiteral("none")
            : button->isEnabled()     ? QStringLiteral("enabled")
                                      : QStringLiteral("disabled");
        QCOMPARE(actual, expected);
        if (expected == QLatin1String("disabled"))
            QVERIFY(waitUntil([&] { return showsText(&page, QStringLiteral("Lien expire")); }));
        // The expiry reads in local time to the second, without fractions.
        if (expected == QLatin1String("enabled")) {
            // The expected text is converted with the machine's own time zone, so the test passes
            // anywhere: at UTC+1 it would read 2031-03-01 19:30:00.
            const QString local = QDateTime::fromString(QStringLiteral("2031-03-01T18:30:00Z"), Qt::ISODate)
                                      .toLocalTime()
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QCOMPARE(page.findChild<QLabel*>(QStringLiteral("landing-expiry-text"))->text(),
                QStringLiteral("Expire le ") + local);
        }
    }

    // An error and an empty list must read differently, so that a failed request isn't taken for a
    // file without comments.
    void commentsPanelStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("failed") << 500 << "Commentaires indisponibles.";
        QTest::newRow("empty") << 200 << "Aucun commentaire.";
    }

    void commentsPanelStates()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        PagesFixture fixture;
        QVERIFY(fixture.start());
        // The route's answer is set before the panel exists, so its first request already gets it.
        // A status of 200 gives an empty list, and any other becomes an error with that status.
        fixture.service.on("GET", "/api/v1/public/:token/comments",
            status == 200 ? FakeResponse::data(QJsonArray {}) : FakeResponse::error(status, "panne"));
        PublicCommentsPanel panel(*fixture.remote, FakePublicLinks::fileToken, std::nullopt, std::nullopt);
        panel.show();
        // The spy can follow the construction because the answer needs the event loop, which first
        // runs in wait().
        QSignalSpy settled(&panel, &PublicCommentsPanel::settled);
        QVERIFY(settled.wait());
        QVERIFY(waitUntil([&] { return showsText(&panel, shown); }));
        // One request in both rows: the panel doesn't try again by itself after a failure.
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/public/:token/comments").size(), 1);
    }

    // A link whose comments run into the thousands shows the first ones received and
    // says how many more there are.
    void manyCommentsShowTheFirstOnes_data()
    {
        // The rows sit at the limit, one past it and far past it. At the limit no note is
        // expected, and one hidden comment takes the singular form.
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more");
        QTest::newRow("all shown") << PublicCommentsPanel::kMaxShown << PublicCommentsPanel::kMaxShown << QString();
        QTest::newRow("one more") << PublicCommentsPanel::kMaxShown + 1 << PublicCommentsPanel::kMaxShown
                                  << QStringLiteral("1 commentaire de plus n'est pas affiché.");
        // 20,000 received less 19,500 hidden leaves 500 shown, so this text is tied to kMaxShown
        // being 500 and has to change with it.
        QTest::newRow("thousands") << 20'000 << PublicCommentsPanel::kMaxShown
                                   << QStringLiteral("19500 commentaires de plus ne sont pas affichés.");
    }
    void manyCommentsShowTheFirstOnes()
    {
        QFETCH(int, received);
        QFETCH(int, rows);
        QFETCH(QString, more);
        PagesFixture fixture;
        QVERIFY(fixture.start());
        QJsonArray comments;
        // Each message carries its index, so the order of the rows can be told from their text.
        for (int i = 0; i < received; ++i)
            comments.append(QJsonObject { { "authorName", "A" }, { "message", QStringLiteral("n%1").arg(i) } });
        fixture.service.on("GET", "/api/v1/public/:token/comments", FakeResponse::data(comments));
        PublicCommentsPanel panel(*fixture.remote, FakePublicLinks::fileToken, std::nullopt, std::nullopt);
        QSignalSpy settled(&panel, &PublicCommentsPanel::settled);
        QVERIFY(settled.wait());
        // The panel is never shown here; findChildren works without that, and the number of row
        // widgets is what the cap limits.
        const QList<QWidget*> shown = panel.findChildren<QWidget*>(QStringLiteral("public-comment"));
        QCOMPARE(shown.size(), rows);
        // The first row must be n0, which shows that the cap cuts the end of the list and not its
        // start.
        QCOMPARE(shown.first()->findChild<QLabel*>(QStringLiteral("comment-message"))->text(), QStringLiteral("n0"));
        auto* note = panel.findChild<QLabel*>(QStringLiteral("comments-more"));
        // A missing note is read as an empty text, which matches the empty string the "all shown"
        // row expects.
        QCOMPARE(note ? note->text() : QString(), more);
    }

    // The comments panel writes its months without accents, while the page's facts keep
    // the lists' short date ("1 août 2024" above).
    void commentDatesSpellTheirMonthsWithoutAccents()
    {
        // Uses the comment the fixture already gives the shared file, so the expected date depends
        // on the fixture's data.
        PagesFixture fixture;
        QVERIFY(fixture.start());
        PublicCommentsPanel panel(*fixture.remote, FakePublicLinks::fileToken, std::nullopt, std::nullopt);
        panel.show();
        QSignalSpy settled(&panel, &PublicCommentsPanel::settled);
        QVERIFY(settled.wait());
        QVERIFY(waitUntil([&] { return panel.findChild<QLabel*>(QStringLiteral("comment-date")); }));
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("comment-date"))->text(), QStringLiteral("3 aout 2024"));
    }

    // Takes a link without a password from typing to the finished download. The done section is
    // waited for before the folder is listed, because the file is written while the event loop
    // runs.
    void theLandingPageDownloadsWithProgress()
    {
        PagesFixture fixture;
        QVERIFY(fixture.start());
        PublicLinkLandingPage page(fixture.context());
        page.show();
        QTest::keyClicks(page.findChild<AppTextField*>(QStringLiteral("landing-link"))->lineEdit(), FakePublicLinks::fileToken);
        page.findChild<AppButton*>(QStringLiteral("landing-open"))->click();
        QVERIFY(waitUntil([&] { return page.findChild<AppButton*>(QStringLiteral("landing-download")); }));
        page.findChild<AppButton*>(QStringLiteral("landing-download"))->click();
        QVERIFY(waitUntil([&] { return page.findChild<QWidget*>(QStringLiteral("landing-done")); }));
        QCOMPARE(QDir(fixture.downloads.path()).entryList(QDir::Files), QStringList({ "rapport.txt" }));
        // The column's width changes in one step at 600: 599 still gives 460 and 600 gives 520.
        QCOMPARE(PublicLinkLandingPage::columnWidthFor(599), 460);
        QCOMPARE(PublicLinkLandingPage::columnWidthFor(600), 520);
    }
};

// The class is declared with Q_OBJECT in a source file, so the moc output has to be included below
// it; without that include its meta-object and test slots would have no definition.
KORVANE_TEST(PublicPagesTest)

#include "public_pages_test.moc"
