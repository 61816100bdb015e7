#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/shell/presentation/context_rail.h"
#include "features/shell/presentation/rail_auto_hide_scope.h"
#include "features/shell/presentation/rail_reopen_handle.h"
#include "platform_adapter/in_memory_preferences.h"
#include "shell_fixture.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <stdexcept>

namespace korvane::test {

namespace {

QStringList frameToasts(const QWidget* root)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(root->window())->active())
        texts.append(toast->spec().message);
    return texts;
}

QCoro::Task<std::optional<QString>> answeredUpdate(std::optional<QString> version)
{
    co_return version;
}

QCoro::Task<std::optional<QString>> failedUpdateCheck()
{
    throw std::runtime_error("preferences en lecture seule");
    co_return std::nullopt;
}

// The rail area's animation, run to its end signal; the area's final width.
int railAreaWidthAfterAnimation(ShellFixture& f, const QString& state, int expected)
{
    QWidget* area = f.visibleChild(state);
    if (!area)
        return -1;
    auto* animation = area->findChild<QVariantAnimation*>(QStringLiteral("railAreaAnimation"));
    if (!animation || animation->duration() != RootScaffold::kRailAreaAnimationMs)
        return -2;
    QSignalSpy finished(animation, &QAbstractAnimation::finished);
    if (!finished.wait(3000))
        return -3;
    waitUntil([&] { return area->width() == expected; });
    return area->width();
}

} // namespace

// The frame's motion (the rail area's width, the viewers that hide the rail) and the
// update notice after its first frame.
class ShellMotionAndUpdateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Collapsing and reopening animate the area's width to the new content's.
    void railAreaWidthReachesItsTarget()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.show(1300);
        QWidget* expanded = f.visibleChild(QStringLiteral("context-rail-expanded"));
        QVERIFY(expanded);
        QVERIFY(waitUntil([&] { return expanded->width() == ContextRail::kWidth + 1; }));
        f.rail->toggleUserCollapsed();
        QCOMPARE(railAreaWidthAfterAnimation(f, QStringLiteral("context-rail-handle"), RailReopenHandle::kWidth),
            RailReopenHandle::kWidth);
        f.rail->toggleUserCollapsed();
        QCOMPARE(railAreaWidthAfterAnimation(f, QStringLiteral("context-rail-expanded"), ContextRail::kWidth + 1),
            ContextRail::kWidth + 1);
        // A viewer hides both: the area closes to nothing.
        f.rail->pushDocument();
        QCOMPARE(railAreaWidthAfterAnimation(f, QStringLiteral("context-rail-hidden"), 0), 0);
    }

    // Each scope on screen counts once, from after its first frame; the rail comes
    // back only after the last one has gone, once the current events are done.
    void viewerScopesHideTheRail()
    {
        InMemoryPreferences preferences;
        ContextRailController rail(preferences);
        QWidget host;
        auto* first = new RailAutoHideScope(rail, new QLabel(QStringLiteral("document")), &host);
        auto* neverShown = new RailAutoHideScope(rail, new QLabel(QStringLiteral("autre")));
        QCOMPARE(rail.documentDepth(), 0);
        host.show();
        QVERIFY(waitUntil([&] { return rail.documentDepth() == 1; }));
        QVERIFY(first->isRegistered());
        QVERIFY(!rail.railVisible());
        QVERIFY(!rail.handleVisible());

        auto* second = new RailAutoHideScope(rail, new QLabel(QStringLiteral("aperçu")), &host);
        second->show();
        QVERIFY(waitUntil([&] { return rail.documentDepth() == 2; }));
        delete neverShown;
        delete first;
        QCOMPARE(rail.documentDepth(), 2);
        QVERIFY(waitUntil([&] { return rail.documentDepth() == 1; }));
        QVERIFY(!rail.railVisible());
        QSignalSpy changed(&rail, &ContextRailController::changed);
        delete second;
        QVERIFY(changed.wait(2000));
        QCOMPARE(rail.documentDepth(), 0);
        QVERIFY(rail.railVisible());
    }

    // The throttled check runs once the frame is shown; only a newer release is told.
    void updateNoticeAfterTheFirstFrame_data()
    {
        QTest::addColumn<QString>("answer"); // a version, "none" or "fails"
        QTest::addColumn<QString>("notice");
        QTest::newRow("newer release") << "3.1.0"
                                       << "Korvane 3.1.0 est disponible — Réglages > À propos pour l'installer.";
        QTest::newRow("up to date") << "none" << QString();
        QTest::newRow("check fails") << "fails" << QString();
    }
    void updateNoticeAfterTheFirstFrame()
    {
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        ShellFixture f;
        QVERIFY(f.start());
        int checks = 0;
        f.availableUpdate = [&checks, answer] {
            ++checks;
            if (answer == QLatin1String("fails"))
                return failedUpdateCheck();
            return answeredUpdate(answer == QLatin1String("none") ? std::nullopt : std::optional<QString>(answer));
        };
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(waitUntil([&] { return checks == 1; }));
        if (!notice.isEmpty()) {
            QVERIFY(waitUntil([&] { return frameToasts(&scaffold).contains(notice); }));
        } else {
            QCoreApplication::processEvents();
            for (const QString& text : frameToasts(&scaffold))
                QVERIFY2(!text.contains(QStringLiteral("est disponible")), qPrintable(text));
        }
        // Resizing or showing again does not check again.
        scaffold.window()->hide();
        scaffold.window()->show();
        QCoreApplication::processEvents();
        QCOMPARE(checks, 1);
    }
};

KORVANE_TEST(ShellMotionAndUpdateTest)

} // namespace korvane::test

#include "shell_motion_and_update_test.moc"
