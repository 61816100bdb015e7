#include "l10n/app_l10n.h"
#include "l10n/app_l10n_delegate.h"
#include "l10n/app_l10n_en.h"
#include "l10n/app_l10n_fr.h"
#include "l10n/keyboard_intents.h"
#include "support/test_registry.h"

#include <QKeyEvent>
#include <QtTest>
#include <QWidget>

using namespace korvane;

class AppL10nTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookupByLocale_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fr") << "fr" << "fr";
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("region") << "en_GB" << "en";
        QTest::newRow("tag") << "fr-CA" << "fr";
        QTest::newRow("case") << "EN" << "en";
    }
    void lookupByLocale()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(lookupAppL10n(code).localeName(), expected);
        QVERIFY(AppL10nDelegate().isSupported(code));
    }

    void unsupportedLocales()
    {
        QVERIFY(!AppL10n::isSupported(QStringLiteral("de")));
        QVERIFY(!AppL10n::isSupported(QStringLiteral("iw")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lookupAppL10n(QStringLiteral("de")));
        // A saved preference in another language falls back to French.
        QCOMPARE(AppL10n::forCodeOrFrench(QStringLiteral("de")).localeName(), QStringLiteral("fr"));
        QCOMPARE(AppL10n::forCodeOrFrench(QString()).localeName(), QStringLiteral("fr"));
        QCOMPARE(AppL10n::supportedLocales(), QStringList({"en", "fr"}));
        QVERIFY(!AppL10nDelegate().shouldReload(AppL10nDelegate()));
    }

    void everyTextExistsInBothLanguages()
    {
        const AppL10nFr fr;
        const AppL10nEn en;
#define KORVANE_CHECK_TEXT(key, frText, enText)                                                 \
    QVERIFY2(!fr.key().isEmpty() && !en.key().isEmpty(), #key);                                 \
    QCOMPARE(fr.key(), QStringLiteral(frText));                                                 \
    QCOMPARE(en.key(), QStringLiteral(enText));
        KORVANE_L10N_TEXTS(KORVANE_CHECK_TEXT)
#undef KORVANE_CHECK_TEXT
        QCOMPARE(fr.errorNotFound(), QStringLiteral("Élément introuvable."));
        QCOMPARE(en.notificationsEarlier(), QStringLiteral("Earlier"));
        QCOMPARE(en.trashDeleteForever(), QStringLiteral("Delete forever"));
    }

    void pluralForms_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("restored");
        QTest::addColumn<QString>("emptyConfirm");
        QTest::newRow("fr 1") << "fr" << qint64(1) << "1 élément restauré."
                              << "1 élément sera supprimé définitivement. Cette action est irréversible.";
        QTest::newRow("fr 2") << "fr" << qint64(2) << "2 éléments restaurés."
                              << "Les 2 éléments seront supprimés définitivement. Cette action est irréversible.";
        QTest::newRow("fr 0 takes the one form") << "fr" << qint64(0) << "0 élément restauré."
                                                 << "0 élément sera supprimé définitivement. Cette action est irréversible.";
        QTest::newRow("en 1") << "en" << qint64(1) << "1 item restored."
                              << "1 item will be permanently deleted. This action is irreversible.";
        QTest::newRow("en 2") << "en" << qint64(2) << "2 items restored."
                              << "2 items will be permanently deleted. This action is irreversible.";
        QTest::newRow("en 0 takes the other form") << "en" << qint64(0) << "0 items restored."
                                                   << "0 items will be permanently deleted. This action is irreversible.";
    }
    void pluralForms()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, count);
        QFETCH(QString, restored);
        QFETCH(QString, emptyConfirm);
        const AppL10n& l10n = lookupAppL10n(locale);
        QCOMPARE(l10n.trashRestored(count), restored);
        QCOMPARE(l10n.trashEmptyConfirmMessage(count), emptyConfirm);
    }

    void valuedTexts()
    {
        const AppL10n& fr = lookupAppL10n(QStringLiteral("fr"));
        const AppL10n& en = lookupAppL10n(QStringLiteral("en"));
        QCOMPARE(fr.webhookConsecutiveFailures(1), QStringLiteral("1 échec consécutif"));
        QCOMPARE(fr.webhookConsecutiveFailures(3), QStringLiteral("3 échecs consécutifs"));
        QCOMPARE(en.webhookAttempt(2), QStringLiteral("attempt 2/5"));
        QCOMPARE(fr.orgQuotaUsedOf(QStringLiteral("1,5 Go"), QStringLiteral("10 Go")),
                 QStringLiteral("1,5 Go utilisés sur 10 Go"));
        QCOMPARE(fr.orgQuotaWarningThreshold(80), QStringLiteral("Seuil d'avertissement : 80 %"));
        QCOMPARE(fr.notificationOpenedInFiles(QStringLiteral("a.txt")), QStringLiteral("« a.txt » ouvert dans Fichiers."));
        QCOMPARE(en.notificationOpenedInFiles(QStringLiteral("a.txt")), QStringLiteral("“a.txt” opened in Files."));
        QCOMPARE(fr.trashDeleteForeverQuestion(QStringLiteral("x")), QStringLiteral("Supprimer \"x\" définitivement ?"));
        QCOMPARE(en.trashDeleteForeverQuestion(QStringLiteral("x")), QStringLiteral("Permanently delete \"x\"?"));
        QCOMPARE(fr.trashEmptied(4), QStringLiteral("Corbeille vidée (4 éléments)"));
        QCOMPARE(fr.trashPartiallyEmptied(3, 1), QStringLiteral("Corbeille vidée partiellement : 3 purgés, 1 échecs"));
        QCOMPARE(en.trashRestoreAllConfirmMessage(5), QStringLiteral("All 5 items will be restored to their original location."));
        QCOMPARE(en.storageUsedUnlimited(QStringLiteral("3 GB")), QStringLiteral("3 GB used — unlimited storage"));
    }

    void widgetsFindTheCatalogueOfTheirAncestor()
    {
        QWidget root;
        QWidget child(&root);
        QWidget grandChild(&child);
        QCOMPARE(AppL10n::of(&grandChild).localeName(), QStringLiteral("fr"));
        AppL10n::provide(&root, QStringLiteral("en"));
        QCOMPARE(AppL10n::of(&grandChild).localeName(), QStringLiteral("en"));
        AppL10n::provide(&child, QStringLiteral("xx"));
        QCOMPARE(AppL10n::of(&grandChild).localeName(), QStringLiteral("fr"));
        QCOMPARE(AppL10n::of(nullptr).localeName(), QStringLiteral("fr"));
    }
};

KORVANE_TEST(AppL10nTest)

class KeyboardIntentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bindings_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("intentIndex");
        const int ctrl = Qt::ControlModifier;
        const int command = Qt::MetaModifier;
        const int shift = Qt::ShiftModifier;
        const auto index = [](KeyboardIntent intent) { return int(intent.index()); };
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << index(OpenSearchIntent{});
        QTest::newRow("Command+K") << int(Qt::Key_K) << command << index(OpenSearchIntent{});
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << index(NewFolderIntent{});
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << index(UploadIntent{});
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << index(RefreshIntent{});
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << index(CopySelectedIntent{});
        QTest::newRow("Command+V") << int(Qt::Key_V) << command << index(PasteIntent{});
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << index(RenameSelectedIntent{});
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << index(DeleteSelectedIntent{});
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << index(SelectAllIntent{});
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << index(ShareSelectedIntent{});
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << index(PublicLinkSelectedIntent{});
        QTest::newRow("Ctrl+?") << int(Qt::Key_Question) << ctrl << index(ShowHelpIntent{});
        QTest::newRow("Ctrl+Shift+? (shifted layouts)") << int(Qt::Key_Question) << (ctrl | shift) << index(ShowHelpIntent{});
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << index(ShowHelpIntent{});
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << index(NavBackIntent{});
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << index(NavForwardIntent{});
        QTest::newRow("keypad modifier ignored") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << index(DeleteSelectedIntent{});
        QTest::newRow("plain K") << int(Qt::Key_K) << 0 << -1;
        QTest::newRow("Ctrl+S without Shift") << int(Qt::Key_S) << ctrl << -1;
        QTest::newRow("Escape is the browser's own") << int(Qt::Key_Escape) << 0 << -1;
    }
    void bindings()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, intentIndex);
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        const std::optional<KeyboardIntent> intent = keyboardIntentFor(event);
        QCOMPARE(intent ? int(intent->index()) : -1, intentIndex);
    }
};

KORVANE_TEST(KeyboardIntentsTest)

#include "app_l10n_test.moc"
