#include "design_system/controls/app_avatar.h"
#include "design_system/support/untrusted_images.h"
#include "features/sharing/presentation/avatar_pictures.h"
#include "features/sharing/presentation/recipient_components.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QImage>
#include <QSemaphore>
#include <QThreadPool>
#include <QTest>
#include <chrono>

using namespace korvane;
using korvane::test::waitUntil;

namespace {

const QUrl kApi(QStringLiteral("https://api.korvane.app"));

QByteArray pngOf(QColor colour, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QCoro::Task<QByteArray> servedPicture(QHash<QString, QByteArray>* pictures, QStringList* asked, QUrl url)
{
    asked->append(url.toString());
    if (!pictures->contains(url.toString()))
        throw std::runtime_error("404");
    co_return pictures->value(url.toString());
}

// The same, a moment later, so that what shows while it loads can be seen.
QCoro::Task<QByteArray> slowPicture(QHash<QString, QByteArray>* pictures, QStringList* asked, QUrl url)
{
    asked->append(url.toString());
    QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(30));
    co_await std::move(pause);
    if (!pictures->contains(url.toString()))
        throw std::runtime_error("404");
    co_return pictures->value(url.toString());
}

} // namespace

// Avatars show the picture of a trusted address once it has arrived, initials until then
// and for good when it cannot be had; each address is asked once.
class AvatarPicturesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        AvatarPictures::install(nullptr);
        AppAvatar::installImageLoader({});
    }

    void theAvatarShowsATrustedPictureOnceAndOnlyThat_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("shown");
        QTest::newRow("product subdomain") << "https://cdn.korvane.com/a.png" << true << true;
        QTest::newRow("the API's own host") << "https://api.korvane.app/avatars/1" << true << true;
        QTest::newRow("any other host") << "https://tracker.example/a.png" << false << false;
        QTest::newRow("plain http on a product domain") << "http://cdn.korvane.com/a.png" << false << false;
        QTest::newRow("not found") << "https://cdn.korvane.com/missing.png" << true << false;
        QTest::newRow("a vector picture") << "https://cdn.korvane.com/a.svg" << true << false;
        QTest::newRow("not a picture") << "https://cdn.korvane.com/a.txt" << true << false;
    }
    void theAvatarShowsATrustedPictureOnceAndOnlyThat()
    {
        QFETCH(QString, url);
        QFETCH(bool, asked);
        QFETCH(bool, shown);
        QHash<QString, QByteArray> served {
            { QStringLiteral("https://cdn.korvane.com/a.png"), pngOf(Qt::red, 400) },
            { QStringLiteral("https://api.korvane.app/avatars/1"), pngOf(Qt::blue, 64) },
            { QStringLiteral("https://cdn.korvane.com/a.svg"),
                "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>" },
            { QStringLiteral("https://cdn.korvane.com/a.txt"), "bonjour" },
        };
        QStringList requests;
        AvatarPictures pictures([&](QUrl at) { return servedPicture(&served, &requests, at); }, kApi);
        AvatarPictures::install(&pictures);

        int settled = 0;
        connect(&pictures, &AvatarPictures::settled, this, [&settled] { ++settled; });
        RecipientAvatar first(QStringLiteral("Jeanne Martin"), url, 14);
        QVERIFY(waitUntil([&] { return !asked || settled == 1; }));
        QCoreApplication::processEvents();
        QCOMPARE(first.showsPicture(), shown);
        // A second avatar of the same address asks nothing more, and shows the same.
        RecipientAvatar second(QStringLiteral("Jeanne Martin"), url, 16);
        QCoreApplication::processEvents();
        QCOMPARE(second.showsPicture(), shown);
        QCOMPARE(requests.size(), asked ? 1 : 0);
        if (const std::optional<QImage> picture = pictures.picture(url))
            QVERIFY(std::max(picture->width(), picture->height()) <= AvatarPictures::kMaxSide);
    }

    // The window's other avatars (members, groups, the account) load through the same
    // cache and the same trust: a trusted address shows its picture once fetched, initials
    // until then; any other address, a local one included, is never asked for or read.
    void otherAvatarsLoadThroughTheSameCache_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("slow");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("shown");
        QTest::newRow("product subdomain") << "https://cdn.korvane.com/a.png" << true << true << true;
        QTest::newRow("answered at once") << "https://cdn.korvane.com/a.png" << false << true << true;
        QTest::newRow("any other host") << "https://tracker.example/a.png" << true << false << false;
        QTest::newRow("not found") << "https://cdn.korvane.com/missing.png" << true << true << false;
        QTest::newRow("local path") << "/tmp/a.png" << true << false << false;
        QTest::newRow("file address") << "file:///tmp/a.png" << true << false << false;
    }
    void otherAvatarsLoadThroughTheSameCache()
    {
        QFETCH(QString, url);
        QFETCH(bool, slow);
        QFETCH(bool, asked);
        QFETCH(bool, shown);
        QHash<QString, QByteArray> served { { QStringLiteral("https://cdn.korvane.com/a.png"), pngOf(Qt::red, 400) } };
        QStringList requests;
        AvatarPictures pictures(
            [&](QUrl at) { return slow ? slowPicture(&served, &requests, at) : servedPicture(&served, &requests, at); },
            kApi);
        AvatarPictures::install(&pictures);
        AppAvatar::installImageLoader(&loadTrustedAvatarPicture);

        AppAvatar first(QStringLiteral("Jeanne Martin"));
        first.setImageAddress(url);
        QVERIFY(!slow || !first.hasImage());
        if (shown) {
            QVERIFY(waitUntil([&] { return first.hasImage(); }));
        } else {
            QTest::qWait(80);
            QVERIFY(!first.hasImage());
        }
        QCOMPARE(requests.size(), asked ? 1 : 0);
        // A second avatar of the address shows what the first does at once, asking nothing.
        AppAvatar second(QStringLiteral("Jeanne Martin"));
        second.setImageAddress(url);
        QCOMPARE(second.hasImage(), shown);
        QCOMPARE(requests.size(), asked ? 1 : 0);
    }

    // The picture is decoded on the pool shared with thumbnails and viewers, never on the
    // window's thread: while that pool is busy the avatar keeps its initials and the
    // window goes on; once a thread is free the picture arrives.
    void picturesAreDecodedOnThePicturePool()
    {
        QThreadPool& pool = pictureDecodingPool();
        QSemaphore release;
        QSemaphore started;
        struct Unblock {
            QSemaphore& release;
            int count;
            ~Unblock() { release.release(count); }
        } unblock { release, pool.maxThreadCount() };
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([&] {
                started.release();
                release.acquire();
            });
        started.acquire(pool.maxThreadCount());

        const QString url = QStringLiteral("https://cdn.korvane.com/a.png");
        QHash<QString, QByteArray> served { { url, pngOf(Qt::red, 400) } };
        QStringList requests;
        AvatarPictures pictures([&](QUrl at) { return servedPicture(&served, &requests, at); }, kApi);
        AvatarPictures::install(&pictures);
        RecipientAvatar avatar(QStringLiteral("Jeanne Martin"), url, 14);
        QVERIFY(waitUntil([&] { return requests.size() == 1; }));
        QTest::qWait(60);
        QVERIFY(!pictures.picture(url).has_value());
        QVERIFY(!avatar.showsPicture());

        unblock.count = 0;
        release.release(pool.maxThreadCount());
        QVERIFY(waitUntil([&] { return avatar.showsPicture(); }));
        QCOMPARE(pictures.picture(url)->size(), QSize(AvatarPictures::kMaxSide, AvatarPictures::kMaxSide));
        pool.waitForDone();
    }

    // Without the application's cache (as in the previews), initials and no request.
    void withoutACacheTheInitialsShow()
    {
        RecipientAvatar avatar(QStringLiteral("Jeanne Martin"), QStringLiteral("https://cdn.korvane.com/a.png"), 14);
        QVERIFY(!avatar.showsPicture());
    }
};

KORVANE_TEST(AvatarPicturesTest)

#include "avatar_pictures_test.moc"
