/*
 * Checks how long PermissionCacheService serves an entry and which entries each kind of removal
 * touches. The clock is a ManualClock moved by hand, so an entry's age is exact and no test has to
 * sleep. Both tests put entries first and read them back with get(), which yields an empty
 * optional once an entry has expired or been removed.
 */
#include "core/common/clock.h"
#include "features/files/application/permission_cache_service.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;

class PermissionCacheServiceTest : public QObject {
    Q_OBJECT

    static ItemPermissionLoaded loadedAt(const QDateTime& fetchedAt, std::optional<SharePermission> permission)
    {
        return ItemPermissionLoaded { permission, QStringLiteral("ancestor"), fetchedAt };
    }

private Q_SLOTS:
    void entriesLiveSixtySeconds_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("served");
        QTest::newRow("fresh") << qint64(0) << true;
        QTest::newRow("59.9 s") << qint64(59'900) << true;
        // The limit itself is already too old: an age of 59,900 ms is served, 60,000 ms is not.
        QTest::newRow("60 s") << qint64(60'000) << false;
        QTest::newRow("two minutes") << qint64(120'000) << false;
    }
    void entriesLiveSixtySeconds()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, served);
        ManualClock clock;
        PermissionCacheService cache(clock);
        const ItemPermissionLoaded loaded = loadedAt(clock.nowUtc(), SharePermission::comment);
        cache.put(QStringLiteral("a"), loaded);
        clock.advanceMsecs(ageMs);

        QCOMPARE(cache.get(QStringLiteral("a")), served ? std::optional(loaded) : std::nullopt);
        // An expired entry is gone for good, even if the clock were to go back.
        clock.advanceMsecs(-ageMs);
        // With the age back at 0 ms, a mere comparison of times would serve the entry again, so
        // this holds only if the expired one was dropped.
        QCOMPARE(cache.get(QStringLiteral("a")).has_value(), served);
    }

    void putReplacesAndRemovalsTargetOnlyTheirIds()
    {
        ManualClock clock;
        PermissionCacheService cache(clock);
        const auto view = loadedAt(clock.nowUtc(), SharePermission::view);
        // A loaded answer without a permission is still an entry: get() must return it, as
        // distinct from the nullopt of a missing id.
        const auto none = loadedAt(clock.nowUtc(), std::nullopt);
        for (const QString& id : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") })
            cache.put(id, view);
        cache.put(QStringLiteral("a"), none);
        QCOMPARE(cache.get(QStringLiteral("a")), std::optional(none));

        cache.invalidate(QStringLiteral("a"));
        // Unknown ids must be ignored, both alone and among known ones.
        cache.invalidate(QStringLiteral("unknown"));
        cache.invalidateMany({ QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("unknown") });
        QVERIFY(!cache.get(QStringLiteral("a")));
        QVERIFY(!cache.get(QStringLiteral("b")));
        QVERIFY(!cache.get(QStringLiteral("c")));
        QCOMPARE(cache.get(QStringLiteral("d")), std::optional(view));

        cache.clear();
        QVERIFY(!cache.get(QStringLiteral("d")));
    }
};

KORVANE_TEST(PermissionCacheServiceTest)
#include "permission_cache_service_test.moc"
