#include "core/common/state_holder.h"
#include "features/sync/application/sync_status_state.h"
#include "features/sync/presentation/offline_banner.h"
#include "features/sync/presentation/push_blocked_banner.h"
#include "features/sync/presentation/unmaterializable_banner.h"
#include "support/test_registry.h"

#include <QVBoxLayout>
#include <QtTest/QTest>

using namespace korvane;

namespace {

class ScriptedSyncStatus final : public StateHolder<SyncStatusState> {
public:
    ScriptedSyncStatus()
        : StateHolder(SyncStatusState {})
    {
    }
    void set(SyncStatusState next) { publish(std::move(next)); }
};

} // namespace

class SyncBannersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unmaterializableText_data()
    {
        QTest::addColumn<int>("illegal");
        QTest::addColumn<int>("collisions");
        QTest::addColumn<int>("tooLong");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("one name") << 1 << 0 << 0 << 0 << "1 fichier non synchronisé localement : 1 nom non autorisé";
        QTest::newRow("one collision") << 0 << 1 << 0 << 0
                                       << "1 fichier non synchronisé localement : 1 conflit de casse";
        QTest::newRow("both") << 3 << 1 << 0 << 0
                              << "4 fichiers non synchronisés localement : 3 noms non autorisés, 1 conflit de casse";
        QTest::newRow("plural collisions") << 1 << 2 << 0 << 0
                                           << "3 fichiers non synchronisés localement : 1 nom non autorisé, "
                                              "2 conflits de casse";
        QTest::newRow("one name too long")
            << 0 << 0 << 1 << 0 << "1 fichier non synchronisé localement : 1 nom trop long";
        QTest::newRow("links") << 0 << 0 << 0 << 2
                               << "2 fichiers non synchronisés localement : 2 liens symboliques ignorés";
        QTest::newRow("all four") << 1 << 1 << 2 << 1
                                  << "5 fichiers non synchronisés localement : 1 nom non autorisé, 1 conflit de casse, "
                                     "2 noms trop longs, 1 lien symbolique ignoré";
    }
    void unmaterializableText()
    {
        QFETCH(int, illegal);
        QFETCH(int, collisions);
        QFETCH(int, tooLong);
        QFETCH(int, links);
        QFETCH(QString, text);
        SyncStatusState state;
        state.illegalNameCount = illegal;
        state.caseCollisionCount = collisions;
        state.nameTooLongCount = tooLong;
        state.symbolicLinkCount = links;
        QCOMPARE(UnmaterializableBanner::textFor(state).value_or(QString()), text);
    }

    // Files the service reports infected or blocked are counted with their reason.
    void securityBlockedText()
    {
        SyncStatusState state;
        state.securityBlockedCount = 1;
        QCOMPARE(UnmaterializableBanner::textFor(state).value_or(QString()),
            QStringLiteral("1 fichier non synchronisé localement : 1 infecté ou bloqué par l'analyse de sécurité"));
        state.securityBlockedCount = 2;
        state.illegalNameCount = 1;
        QCOMPARE(UnmaterializableBanner::textFor(state).value_or(QString()),
            QStringLiteral("3 fichiers non synchronisés localement : 1 nom non autorisé, "
                           "2 infectés ou bloqués par l'analyse de sécurité"));
        QCOMPARE(state.unsyncedCount(), 3);
    }

    void pushBlockedText_data()
    {
        QTest::addColumn<int>("quota");
        QTest::addColumn<int>("permission");
        QTest::addColumn<int>("givenUp");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << 0 << QString();
        QTest::newRow("quota") << 1 << 0 << 0 << "1 modification non téléversée : stockage plein";
        QTest::newRow("permission") << 0 << 2 << 0 << "2 modifications non téléversées : accès refusé";
        QTest::newRow("both") << 2 << 3 << 0 << "5 modifications non téléversées : stockage plein, accès refusé";
        QTest::newRow("given up") << 0 << 0 << 1
                                  << "1 modification non téléversée : envoi abandonné après 5 essais";
        QTest::newRow("all three") << 1 << 1 << 2
                                   << "4 modifications non téléversées : stockage plein, accès refusé, "
                                      "envoi abandonné après 5 essais";
    }
    void pushBlockedText()
    {
        QFETCH(int, quota);
        QFETCH(int, permission);
        QFETCH(int, givenUp);
        QFETCH(QString, text);
        SyncStatusState state;
        state.quotaBlockedCount = quota;
        state.permissionBlockedCount = permission;
        state.failedPushCount = givenUp;
        QCOMPARE(PushBlockedBanner::textFor(state).value_or(QString()), text);
    }

    // Stacked as on the browser page: nothing takes space until there is something to
    // say; offline and push-blocked show together, in that order; a cycle started while
    // offline takes the offline banner away.
    void bannersFollowTheStatus()
    {
        ScriptedSyncStatus status;
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* offline = new OfflineBanner(status, &page);
        auto* unmaterializable = new UnmaterializableBanner(status, &page);
        auto* blocked = new PushBlockedBanner(status, &page);
        column->addWidget(offline);
        column->addWidget(unmaterializable);
        column->addWidget(blocked);
        column->addStretch(1);
        page.resize(600, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.layout()->itemAt(3)->geometry().top(), 0);

        SyncStatusState state;
        state.mode = SyncMode::offline;
        state.permissionBlockedCount = 1;
        status.set(state);
        QVERIFY(offline->isVisible());
        QVERIFY(!unmaterializable->isVisible());
        QVERIFY(blocked->isVisible());
        QCOMPARE(offline->text(), QStringLiteral("Hors-ligne — vous voyez la dernière version connue"));
        QTRY_VERIFY(offline->geometry().bottom() < blocked->geometry().top());
        QVERIFY(offline->height() > 18);

        status.set(state.withMode(SyncMode::syncing));
        QVERIFY(!offline->isVisible());
        QVERIFY(blocked->isVisible());
    }
};

KORVANE_TEST(SyncBannersTest)
#include "sync_banners_test.moc"
