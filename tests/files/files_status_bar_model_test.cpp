/*
 * Checks how FilesStatusBarModel::build turns a plain set of inputs into the two lists of segments
 * of the bar, leading and trailing. Each row sets only the inputs it is about and leaves the rest
 * at their defaults, so it also shows which inputs a segment does not need. segments() picks one
 * segment by side and index, while noClaimBeforeTheFirstPass() compares all trailing labels, so
 * that a segment too many fails as well. Together the rows fix the order of precedence between
 * sync states, uploads and items left unsynced.
 */
#include "features/files/application/files_status_bar_model.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;

// The rows store both types as QVariant columns. The macro must stand outside any namespace and
// before the first use of the type in addColumn.
Q_DECLARE_METATYPE(korvane::FilesStatusBarInputs)
Q_DECLARE_METATYPE(korvane::FilesStatusSegment)

namespace {

using Segment = FilesStatusSegment;
using Inputs = FilesStatusBarInputs;

// syncSettled stays at its default here, which means that no pass has ended: the row "drive
// loaded, no pass ended" relies on it.
Inputs withDrive(bool personal, const QString& name)
{
    Inputs inputs;
    inputs.drive = Inputs::DriveSummary { personal, name };
    return inputs;
}

// A drive loaded whose first sync pass has ended.
Inputs settled()
{
    Inputs inputs = withDrive(true, QString());
    // Both halves are needed for the bar to say "à jour": a drive without this flag, or this flag
    // without a drive, shows no sync segment.
    inputs.syncSettled = true;
    return inputs;
}

} // namespace

// Each segment of the browser's status bar, from the inputs it follows.
class FilesStatusBarModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One segment per row: where it sits ("leading" or "trailing") and at which index.
    void segments_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<bool>("leading");
        // The index counts within one side. On the leading side the drive is at 0, the quota at 1
        // and the pinned items at 2.
        QTest::addColumn<int>("index");
        QTest::addColumn<Segment>("expected");

        // A missing drive still gets a segment of its own, so the quota keeps index 1 in the rows
        // below, none of which sets a drive.
        QTest::newRow("no drive") << Inputs {} << true << 0
                                  << Segment { Segment::Icon::folder, "Aucun drive", "Aucun drive sélectionné" };
        // The name "Perso" does not reach the label: a personal drive always reads "Drive
        // personnel".
        QTest::newRow("personal drive") << withDrive(true, "Perso") << true << 0
                                        << Segment { Segment::Icon::person, "Drive personnel", "Drive actif" };
        QTest::newRow("organization without a name") << withDrive(
            false, QString()) << true << 0 << Segment { Segment::Icon::business, "Drive organisation", "Drive actif" };

        Inputs noQuota;
        QTest::newRow("no quota holder") << noQuota << true << 1
                                         << Segment { Segment::Icon::storage, "Quota : —", "Quota non disponible" };
        Inputs unconfigured;
        // A summary that is present but not configured shows the same label as no summary at all;
        // only the tooltip tells the two apart.
        unconfigured.quota = FilesQuotaSummary {};
        QTest::newRow("quota not configured")
            << unconfigured << true << 1
            << Segment { Segment::Icon::storage, "Quota : —", "Aucun quota d'organisation configure" };
        Inputs unlimited;
        // No allowance means no percentage and no warning. Sizes use a step of 1024, so 2048 bytes
        // read 2.0 KB.
        unlimited.quota = FilesQuotaSummary { true, 2048, std::nullopt };
        QTest::newRow("unlimited") << unlimited << true << 1
                                   << Segment { Segment::Icon::storage, "2.0 KB / Illimite", "Stockage illimite" };
        // Full wins even over a warning threshold set above it.
        Inputs full;
        // The share used is 99 / 100 = 0.99, below the warning threshold of 0.995, and still the
        // tone is error: the full level does not wait for the threshold.
        full.quota = FilesQuotaSummary { true, 99, 100, 0.995 };
        QTest::newRow("full quota") << full << true << 1
                                    << Segment { Segment::Icon::storage, "99 B / 100 B (99%)", "Quota utilise",
                                           Segment::Tone::error };
        Inputs warning;
        // 90 / 100 equals the threshold exactly, so the warning starts at the threshold and not
        // just above it.
        warning.quota = FilesQuotaSummary { true, 90, 100, 0.9 };
        QTest::newRow("warning quota") << warning << true << 1
                                       << Segment { Segment::Icon::storage, "90 B / 100 B (90%)", "Quota utilise",
                                              Segment::Tone::warning };
        // Over the allowance reads 100 %; an allowance of 0 reads 0 %, never full.
        Inputs over;
        // 110 / 100 would be 110 %. Only the percentage is capped; the bytes keep their real
        // value.
        over.quota = FilesQuotaSummary { true, 110, 100, 0.9 };
        QTest::newRow("over quota") << over << true << 1
                                    << Segment { Segment::Icon::storage, "110 B / 100 B (100%)", "Quota utilise",
                                           Segment::Tone::error };
        Inputs zero;
        // The share is taken as 0 instead of dividing 5 by 0, so neither the warning nor the error
        // tone applies.
        zero.quota = FilesQuotaSummary { true, 5, 0, 0.9 };
        QTest::newRow("zero allowance") << zero << true << 1
                                        << Segment { Segment::Icon::storage, "5 B / 0 B (0%)", "Quota utilise" };
        Inputs pinned;
        // The quota segment is there even with no quota known, which is why the pinned items sit
        // at 2 and not at 1.
        pinned.pinnedCount = 4;
        QTest::newRow("pinned items") << pinned << true << 2
                                      << Segment { Segment::Icon::offlinePin, "4 hors ligne",
                                             "Elements gardes sur cet appareil (disponibles hors ligne)" };

        Inputs oneEmpty;
        // With selectedBytes left unset the label has no size part, and a count of 1 takes the
        // singular.
        oneEmpty.selectedCount = 1;
        QTest::newRow("one empty item selected")
            << oneEmpty << false << 0
            << Segment { Segment::Icon::checkBox, "1 element selectionne", "Éléments sélectionnés" };
        Inputs three;
        three.selectedCount = 3;
        // A size above zero is appended after the count. The selection comes first on the trailing
        // side because these inputs give no sync segment.
        three.selectedBytes = 2048;
        QTest::newRow("three items selected")
            << three << false << 0
            << Segment { Segment::Icon::checkBox, "3 elements selectionnes — 2.0 KB", "Éléments sélectionnés" };

        QTest::newRow("up to date") << settled() << false << 0
                                    << Segment { Segment::Icon::cloudDone, "Vos fichiers sont à jour",
                                           "Tout est synchronisé" };
        Inputs uploading;
        // Uploads alone are enough to show the sync segment, with neither a drive nor a running
        // sync.
        uploading.activeUploads = 2;
        QTest::newRow("two uploads while idle")
            << uploading << false << 0
            << Segment { Segment::Icon::sync, "Synchronisation de 2 elements…", "Voir le panneau de transferts",
                   Segment::Tone::normal, Segment::Action::openTransfers };
        Inputs syncing;
        // With no upload to count, the label carries no number.
        syncing.sync = Inputs::Sync::syncing;
        QTest::newRow("syncing") << syncing << false << 0
                                 << Segment { Segment::Icon::sync, "Synchronisation…", "Voir le panneau de transferts",
                                        Segment::Tone::normal, Segment::Action::openTransfers };
        Inputs failing;
        failing.sync = Inputs::Sync::error;
        QTest::newRow("sync error") << failing << false << 0
                                    << Segment { Segment::Icon::syncProblem, "Erreur de synchronisation",
                                           "Cliquer pour reessayer", Segment::Tone::error, Segment::Action::syncNow };
        // Never up to date while items are left unsynced; the details give each reason.
        Inputs leftAside = settled();
        leftAside.unsyncedCount = 13;
        // The count makes the label, 1 + 12 = 13, and the reasons become the tooltip, one per line
        // and in the order given.
        leftAside.unsyncedReasons = QStringList { "1 illisible dans le dossier local", "12 noms non autorisés" };
        QTest::newRow("items left unsynced")
            << leftAside << false << 0
            << Segment { Segment::Icon::syncProblem, "13 éléments non synchronisés",
                   "1 illisible dans le dossier local\n12 noms non autorisés", Segment::Tone::warning };
        Inputs oneLeft = settled();
        oneLeft.unsyncedCount = 1;
        oneLeft.unsyncedReasons = QStringList { "1 déplacement impossible dans le dossier local" };
        QTest::newRow("one item left unsynced")
            << oneLeft << false << 0
            << Segment { Segment::Icon::syncProblem, "1 élément non synchronisé",
                   "1 déplacement impossible dans le dossier local", Segment::Tone::warning };
        Inputs mirrorBehind;
        mirrorBehind.sync = Inputs::Sync::error;
        // The problem's own text replaces the general error label, and the segment still offers a
        // retry.
        mirrorBehind.syncProblem = QStringLiteral("Le dossier local n'a pas pu être mis à jour");
        // In the error state the two unsynced items are not mentioned: the error takes the place
        // of the count.
        mirrorBehind.unsyncedCount = 2;
        QTest::newRow("sync problem in the user's words")
            << mirrorBehind << false << 0
            << Segment { Segment::Icon::syncProblem, "Le dossier local n'a pas pu être mis à jour",
                   "Cliquer pour reessayer", Segment::Tone::error, Segment::Action::syncNow };
        Inputs failedCycleToo = mirrorBehind;
        // With both texts set, the title of the failed cycle wins. It goes to the tooltip, the
        // label returns to the general one, and the sync problem is not shown.
        failedCycleToo.syncErrorTitle = QStringLiteral("Une erreur est survenue. Réessayez dans quelques instants.");
        QTest::newRow("failed cycle over a sync problem")
            << failedCycleToo << false << 0
            << Segment { Segment::Icon::syncProblem, "Erreur de synchronisation",
                   "Une erreur est survenue. Réessayez dans quelques instants.", Segment::Tone::error,
                   Segment::Action::syncNow };
        Inputs offline;
        offline.sync = Inputs::Sync::offline;
        // Being offline hides the upload in progress, and the segment offers no action.
        offline.activeUploads = 1;
        QTest::newRow("offline") << offline << false << 0
                                 << Segment { Segment::Icon::cloudOff, "Hors ligne",
                                        "Vous verrez la dernière version connue" };
    }

    // Before the drive is loaded, or before a first pass has ended, nothing is known of
    // what waits: the bar claims neither "à jour" nor a count; what is under way shows.
    void noClaimBeforeTheFirstPass_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("shown"); // empty: no sync segment
        Inputs noDrive;
        noDrive.syncSettled = true;
        QTest::newRow("no drive yet") << noDrive << QString();
        QTest::newRow("drive loaded, no pass ended") << withDrive(true, QString()) << QString();
        Inputs stale = withDrive(false, "Equipe");
        // A count is held back until a pass has ended, even though a drive is loaded.
        stale.unsyncedCount = 2;
        QTest::newRow("counts of no pass") << stale << QString();
        Inputs uploading;
        // Uploads are known without any pass, so they show although neither a drive nor a settled
        // sync is set.
        uploading.activeUploads = 54;
        QTest::newRow("uploads restored") << uploading << "Synchronisation de 54 elements…";
        Inputs offline;
        offline.sync = Inputs::Sync::offline;
        QTest::newRow("offline") << offline << "Hors ligne";
    }
    void noClaimBeforeTheFirstPass()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QString, shown);
        const FilesStatusBarModel model = FilesStatusBarModel::build(inputs);
        QStringList labels;
        for (const Segment& segment : model.trailing)
            labels << segment.label;
        // An empty "shown" must match an empty list. Wrapping it would give a list with one empty
        // label, which is a different result.
        QCOMPARE(labels, shown.isEmpty() ? QStringList() : QStringList { shown });
    }

    void segments()
    {
        QFETCH(Inputs, inputs);
        QFETCH(int, index);
        QFETCH(bool, leading);
        QFETCH(Segment, expected);
        const FilesStatusBarModel model = FilesStatusBarModel::build(inputs);
        const QList<Segment>& side = leading ? model.leading : model.trailing;
        // QVERIFY leaves the function when it fails, so at() is never called with an index past
        // the end.
        QVERIFY(index < side.size());
        QCOMPARE(side.at(index), expected);
    }
};

KORVANE_TEST(FilesStatusBarModelTest)
#include "files_status_bar_model_test.moc"
