#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/navigation/pushed_page.h"
#include "features/sharing/application/public_consumer_cubit.h"
#include "features/sharing/application/public_download_store.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/presentation/public_folder_view.h"
#include "features/sharing/presentation/public_image_gallery_screen.h"
#include "features/sharing/presentation/public_link_landing_page.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "features/sharing/presentation/share_password_gate.h"
#include "features/sharing/presentation/share_status_screens.h"
#include "public_fixture.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace korvane;
using korvane::test::FakePublicLinks;
using korvane::test::PublicFixture;
using korvane::test::waitUntil;

namespace {

const QString kLockedFolderToken = QStringLiteral("LockedFolderTok01");

// The standard links and a folder behind the password "secret", under a window holding
// a field the pages are pushed from.
struct NavigationFixture : PublicFixture {
    QTemporaryDir downloads;
    QWidget window;
    QLineEdit* from = nullptr;
    QList<QString> navigations;

    bool startWindow()
    {
        FakePublicLinks::Link locked = links.links.value(FakePublicLinks::folderToken);
        locked.metadata.insert("passwordRequired", true);
        locked.metadata.insert("state", "password_required");
        locked.password = QStringLiteral("secret");
        links.links.insert(kLockedFolderToken, locked);
        if (!start())
            return false;
        window.resize(1000, 700);
        from = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        from->setFocus();
        return QTest::qWaitForWindowActive(&window) && QApplication::focusWidget() == from;
    }

    PublicPagesContext context()
    {
        const QString folder = downloads.path();
        return PublicPagesContext { .datasource = remote.get(),
            .clock = &clock,
            .save = [folder](QString name, PublicDownloadFill fill) {
                return savePublicDownloadIn(folder, std::move(name), std::move(fill));
            },
            .go = [this](const QString& location) { navigations.append(location); },
            .productWebsite = QUrl(QStringLiteral("https://korvane.example")) };
    }

    QList<PushedPage*> pushed() const
    {
        QList<PushedPage*> shown;
        for (PushedPage* page : window.findChildren<PushedPage*>(Qt::FindDirectChildrenOnly)) {
            if (!page->isDismissed())
                shown.append(page);
        }
        return shown;
    }

    PublicLinkLandingPage* landing() const { return window.findChild<PublicLinkLandingPage*>(); }
    PublicShareConsumerPage* sharePage() const
    {
        const QList<PushedPage*> shown = pushed();
        return shown.isEmpty() ? nullptr : qobject_cast<PublicShareConsumerPage*>(shown.last()->page());
    }

    void openLink(const QString& text)
    {
        auto* field = landing()->findChild<AppTextField*>(QStringLiteral("landing-link"));
        field->lineEdit()->setText(text);
        landing()->findChild<AppButton*>(QStringLiteral("landing-open"))->click();
    }
};

bool showsLabelText(const QWidget* root, const QString& text)
{
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(root))
            return true;
    }
    return false;
}

void pressMouseBackOn(QWidget* target)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::BackButton, Qt::BackButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::BackButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

// The way into a public link from inside the application and the way back out: the
// landing page pushed over the window, its hand-over to the share page, and back.
class PublicLinkNavigationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each way back closes the landing page and gives the focus back to where it was,
    // with the window under it untouched.
    void everyWayBackClosesThePushedPage_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("bar button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+Left") << "alt-left";
        QTest::newRow("mouse back button") << "mouse";
    }
    void everyWayBackClosesThePushedPage()
    {
        QFETCH(QString, way);
        NavigationFixture f;
        QVERIFY(f.startWindow());
        f.from->setText(QStringLiteral("gardé"));
        QPointer<PushedPage> pushed = PublicLinkLandingPage::pushOver(f.from, f.context());
        QVERIFY(pushed);
        QCOMPARE(pushed->geometry(), f.window.rect());
        QVERIFY(pushed->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == pushed);
        f.window.resize(1200, 800);
        QCOMPARE(pushed->geometry(), f.window.rect());
        QWidget* focused = QApplication::focusWidget();
        if (way == u"button")
            pushed->backButton()->click();
        else if (way == u"escape")
            QTest::keyClick(focused, Qt::Key_Escape);
        else if (way == u"alt-left")
            QTest::keyClick(focused, Qt::Key_Left, Qt::AltModifier);
        else
            pressMouseBackOn(pushed->page()->findChild<QLabel*>());
        QVERIFY(waitUntil([&] { return pushed.isNull() || (pushed->isDismissed() && !pushed->isVisible()); }));
        QVERIFY(f.pushed().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.from);
        QCOMPARE(f.from->text(), QStringLiteral("gardé"));
    }

    // The router's "/p" (a link opened signed out) has nothing under it: its arrow and
    // the back keys lead out to the application's start, from a link's view as from the
    // form. Pushed over a page, the landing page has no arrow of its own.
    void theRoutersLandingPageLeadsOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("arrow") << "arrow";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+Left") << "alt-left";
    }
    void theRoutersLandingPageLeadsOut()
    {
        QFETCH(QString, way);
        NavigationFixture f;
        QVERIFY(f.startWindow());
        auto* routed = new PublicLinkLandingPage(f.context(), &f.window);
        routed->setGeometry(f.window.rect());
        routed->show();
        auto* leave = routed->findChild<QAbstractButton*>(QStringLiteral("landing-leave"));
        QVERIFY(leave && leave->isVisible());
        f.openLink(FakePublicLinks::fileToken);
        QVERIFY(waitUntil([&] { return routed->findChild<QWidget*>(QStringLiteral("landing-metadata")); }));
        const auto press = [&] {
            QWidget* inside = routed->findChild<AppButton*>();
            if (way == u"arrow")
                leave->click();
            else if (way == u"escape")
                QTest::keyClick(inside, Qt::Key_Escape);
            else
                QTest::keyClick(inside, Qt::Key_Left, Qt::AltModifier);
        };
        press();
        QCOMPARE(f.navigations, QList<QString> { QStringLiteral("/") });
        QVERIFY(routed->cubit().is<PublicMetadataReady>());

        PublicLinkLandingPage::pushOver(f.from, f.context());
        QVERIFY(waitUntil([&] { return f.pushed().size() == 1; }));
        QVERIFY(!f.pushed().first()->page()->findChild<QAbstractButton*>(QStringLiteral("landing-leave")));
    }

    // A folder, and a link the service reports closed, go to the share page pushed over
    // the landing page; a file stays on the landing page for its download. Back from the
    // share page, the form waits with the link still in its field.
    void theLandingPageHandsOverFoldersAndClosedLinks_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("shown");
        QTest::newRow("folder") << FakePublicLinks::folderToken << "folder";
        QTest::newRow("folder behind a password") << kLockedFolderToken << "gate";
        QTest::newRow("revoked") << FakePublicLinks::revokedToken << "Lien introuvable";
        QTest::newRow("expired") << FakePublicLinks::expiredToken << "Ce partage a expire";
        QTest::newRow("file") << FakePublicLinks::fileToken << "landing";
    }
    void theLandingPageHandsOverFoldersAndClosedLinks()
    {
        QFETCH(QString, token);
        QFETCH(QString, shown);
        NavigationFixture f;
        QVERIFY(f.startWindow());
        PublicLinkLandingPage::pushOver(f.from, f.context());
        const QString pasted = QStringLiteral("https://partage.example/p/") + token;
        f.openLink(pasted);
        if (shown == u"landing") {
            QVERIFY(waitUntil([&] { return f.landing()->findChild<QWidget*>(QStringLiteral("landing-metadata")); }));
            QCOMPARE(f.pushed().size(), 1);
            return;
        }
        QVERIFY(waitUntil([&] { return f.sharePage() != nullptr; }));
        PublicShareConsumerPage* page = f.sharePage();
        if (shown == u"folder") {
            QVERIFY(waitUntil([&] { return page->findChild<PublicFolderView*>() != nullptr; }));
        } else if (shown == u"gate") {
            QVERIFY(waitUntil([&] { return page->findChild<SharePasswordGate*>() != nullptr; }));
        } else {
            QVERIFY(waitUntil([&] { return page->findChild<ShareUnavailableScreen*>() != nullptr; }));
            QStringList texts;
            for (const QLabel* label : page->findChildren<QLabel*>())
                texts << label->text();
            QVERIFY2(waitUntil([&] { return showsLabelText(page, shown); }), qPrintable(texts.join(" | ")));
            // Nothing on the status screen offers what cannot succeed.
            QVERIFY(page->findChildren<QAbstractButton*>().isEmpty());
        }
        // The landing page under it is back on its form, the link kept.
        auto* field = f.landing()->findChild<AppTextField*>(QStringLiteral("landing-link"));
        QVERIFY(field);
        QCOMPARE(field->text(), pasted);

        f.pushed().last()->back();
        QVERIFY(waitUntil([&] { return f.pushed().size() == 1; }));
        QVERIFY(f.landing()->cubit().is<PublicInitial>());
        QVERIFY(f.landing()->findChild<AppButton*>(QStringLiteral("landing-open"))->isEnabled());
    }

    // In the share page, back leaves the file first, then the folder; from the landing
    // page's link view, back closes the landing page at once.
    void backStepsOutOneLevelAtATime()
    {
        NavigationFixture f;
        QVERIFY(f.startWindow());
        QPointer<PushedPage> landing = PublicLinkLandingPage::pushOver(f.from, f.context());
        f.openLink(kLockedFolderToken);
        QVERIFY(waitUntil([&] { return f.sharePage() && f.sharePage()->findChild<SharePasswordGate*>(); }));
        auto* password = f.sharePage()->findChild<AppTextField*>(QStringLiteral("share-password"));
        password->lineEdit()->setText(QStringLiteral("secret"));
        QTest::keyClick(password->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.sharePage()->findChild<PublicFolderView*>() != nullptr; }));
        auto* folder = f.sharePage()->findChild<PublicFolderView*>();
        QVERIFY(waitUntil([&] { return folder->table()->rowCount() == 4; }));
        QPointer<PushedPage> share = f.pushed().last();

        int notes = -1;
        for (int row = 0; row < folder->shownEntries().size(); ++row) {
            if (folder->shownEntries().at(row).name == u"notes.md")
                notes = row;
        }
        QVERIFY(notes >= 0);
        // The file is a page of its own over the share page.
        Q_EMIT folder->table()->cellClicked(notes, 0);
        QVERIFY(waitUntil([&] { return f.pushed().size() == 3; }));
        QPointer<PushedPage> file = f.pushed().last();
        QVERIFY(file->page()->findChild<QAbstractButton*>(QStringLiteral("share-file-back")));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : file.data(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return f.pushed().size() == 2; }));
        QVERIFY(share && !share->isDismissed());
        // The share page comes back on screen once the file's page has gone.
        QVERIFY(waitUntil([&] { return folder->table()->isVisible(); }));

        share->back();
        QVERIFY(waitUntil([&] { return share.isNull(); }));
        QVERIFY(landing && !landing->isDismissed());
        QVERIFY(f.landing()->cubit().is<PublicInitial>());
        // The keys go to the form again, not to what lies under the pages.
        QVERIFY(waitUntil([&] { return landing->isAncestorOf(QApplication::focusWidget()); }));

        // A file's view on the landing page: back closes the page, not the view alone.
        f.openLink(FakePublicLinks::fileToken);
        QVERIFY(waitUntil([&] { return f.landing()->cubit().is<PublicMetadataReady>(); }));
        landing->back();
        QVERIFY(waitUntil([&] { return landing.isNull() || landing->isDismissed(); }));
    }

    // The gallery over a shared folder shows one way back, its own bar's arrow, not the
    // page's arrow above it as well; every way back leaves the gallery for the folder,
    // which shows the page's arrow again.
    void theGalleryShowsOneWayBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the gallery's arrow") << "arrow";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+Left") << "alt-left";
        QTest::newRow("the mouse's back button") << "mouse";
    }
    void theGalleryShowsOneWayBack()
    {
        QFETCH(QString, how);
        NavigationFixture f;
        QVERIFY(f.startWindow());
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        FakePublicLinks::Link& shared = f.links.links[FakePublicLinks::folderToken];
        shared.children[QString()].append(QJsonObject { { "name", "vue.png" }, { "type", "file" },
            { "sizeBytes", png.size() }, { "mimeType", "image/png" } });
        shared.files.insert("vue.png", png);
        QPointer<PushedPage> landing = PublicLinkLandingPage::pushOver(f.from, f.context());
        f.openLink(FakePublicLinks::folderToken);
        // The listing on screen once the link has settled (the first answer's view may
        // give way to the next one's).
        PublicFolderView* folder = nullptr;
        QVERIFY(waitUntil([&] {
            folder = nullptr;
            for (PublicFolderView* view : f.sharePage() ? f.sharePage()->findChildren<PublicFolderView*>()
                                                        : QList<PublicFolderView*> {}) {
                if (view->isVisible() && view->table()->rowCount() > 0)
                    folder = view;
            }
            return folder != nullptr;
        }));
        QTest::qWait(100);
        QVERIFY(folder->isVisible());
        QPointer<PushedPage> share = f.pushed().last();
        int picture = -1;
        for (int row = 0; row < folder->shownEntries().size(); ++row) {
            if (folder->shownEntries().at(row).name == u"vue.png")
                picture = row;
        }
        QVERIFY(picture >= 0);
        const auto shownArrows = [&] {
            QStringList names;
            for (const char* name : { "pushed-page-back", "public-gallery-back" }) {
                const QWidget* arrow = share->findChild<QWidget*>(name);
                if (arrow && arrow->isVisibleTo(share))
                    names.append(QString::fromLatin1(name));
            }
            return names;
        };
        QCOMPARE(shownArrows(), QStringList { "pushed-page-back" });
        Q_EMIT folder->table()->cellClicked(picture, 0);
        auto* gallery = share->findChild<PublicImageGalleryScreen*>();
        QVERIFY(gallery && gallery->isVisible());
        QCOMPARE(shownArrows(), QStringList { "public-gallery-back" });

        if (how == QLatin1String("arrow"))
            gallery->findChild<QAbstractButton*>(QStringLiteral("public-gallery-back"))->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == QLatin1String("alt-left"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        else {
            // At once: only the second click of a double click is held back after the
            // opening click, never the back button.
            pressMouseBackOn(gallery);
        }
        QVERIFY(waitUntil([&] { return !folder->isFileOpen(); }));
        QVERIFY(share && !share->isDismissed());
        // The share page comes back on screen once the file's page has gone.
        QVERIFY(waitUntil([&] { return folder->table()->isVisible(); }));
        QVERIFY(waitUntil([&] { return shownArrows() == QStringList { "pushed-page-back" }; }));
    }

    // Tab and Shift+Tab go through the folder's rows and on round the share page's own
    // controls (its arrow, its buttons), rather than round the table's cells for ever or
    // into the landing page it covers.
    void theKeysGoRoundTheSharePage_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }

    void theKeysGoRoundTheSharePage()
    {
        QFETCH(bool, backwards);
        NavigationFixture f;
        QVERIFY(f.startWindow());
        PublicLinkLandingPage::pushOver(f.from, f.context());
        f.openLink(FakePublicLinks::folderToken);
        QVERIFY(waitUntil([&] { return f.sharePage() && f.sharePage()->findChild<PublicFolderView*>(); }));
        PushedPage* share = f.pushed().last();
        QTableWidget* table = f.sharePage()->findChild<PublicFolderView*>()->table();
        // Listed is not yet shown: the folder's view appears once its page has loaded, and
        // a hidden table can hold the focus while none of the page's controls are shown.
        QVERIFY(waitUntil([&] { return table->rowCount() == 4 && table->isVisible(); }));
        table->setFocus();
        QVERIFY(waitUntil([&] { return table->hasFocus(); }));
        QStringList reached;
        // More presses than the table has cells and the page controls together.
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QVERIFY2(share->isAncestorOf(focused), qPrintable(focused->objectName()));
            // The page itself is no stop: nothing would show where the keyboard is.
            QVERIFY(focused != share);
            reached << focused->objectName();
        }
        for (const char* control : { "pushed-page-back", "share-folder-zip", "share-folder-search", "share-folder-table" })
            QVERIFY2(reached.contains(QLatin1String(control)),
                qPrintable(QStringLiteral("%1 not in %2").arg(QLatin1String(control), reached.join(u' '))));
    }

    // Enter on a focused button of the share page's header presses it, as Space does.
    void enterPressesTheSharePageButtons()
    {
        NavigationFixture f;
        QVERIFY(f.startWindow());
        PublicLinkLandingPage::pushOver(f.from, f.context());
        f.openLink(FakePublicLinks::folderToken);
        QVERIFY(waitUntil([&] { return f.sharePage() && f.sharePage()->findChild<PublicFolderView*>(); }));
        QTableWidget* table = f.sharePage()->findChild<PublicFolderView*>()->table();
        QVERIFY(waitUntil([&] { return table->rowCount() == 4 && table->isVisible(); }));
        auto* details = f.sharePage()->findChild<QAbstractButton*>(QStringLiteral("share-folder-details"));
        QVERIFY(details && details->isVisible() && details->isCheckable());
        details->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return details->hasFocus(); }));
        const bool before = details->isChecked();
        QTest::keyClick(details, Qt::Key_Return);
        QCOMPARE(details->isChecked(), !before);
        QTest::keyClick(details, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(details->isChecked(), before);
    }

    // "Se connecter" on the share page leaves every pushed page before the router moves.
    void signingInFromTheSharePageLeavesThePushedPages()
    {
        NavigationFixture f;
        QVERIFY(f.startWindow());
        PublicLinkLandingPage::pushOver(f.from, f.context());
        f.openLink(FakePublicLinks::folderToken);
        QVERIFY(waitUntil([&] { return f.sharePage() && f.sharePage()->findChild<PublicFolderView*>(); }));
        auto* signIn = f.sharePage()->findChild<QAbstractButton*>(QStringLiteral("share-sign-in"));
        QVERIFY(signIn);
        signIn->click();
        QCOMPARE(f.navigations, QList<QString>({ QStringLiteral("/login") }));
        QVERIFY(waitUntil([&] { return f.pushed().isEmpty(); }));
    }
};

KORVANE_TEST(PublicLinkNavigationTest)

#include "public_link_navigation_test.moc"
