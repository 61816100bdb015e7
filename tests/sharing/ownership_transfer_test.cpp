/*
 * Checks the transfer of an item to a new owner at three levels: the filter that reduces search
 * results to users, the OwnershipTransfer object that holds the choice and sends the request, and
 * the dialog built over them. The first needs no service; the others run against a fixture that
 * must be started or opened first. A transfer goes out only with a user selected and the
 * acknowledgement given, and both survive a failure so that the owner can try again.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "features/files/application/item_permission_loaded.h"
#include "features/sharing/application/ownership_transfer.h"
#include "features/sharing/presentation/transfer_ownership_dialog.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "share_dialog_fixture.h"
#include "sharing_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

using namespace korvane;
using korvane::test::FakeResponse;
using korvane::test::RecordedRequest;
using korvane::test::runTask;
using korvane::test::SharingFixture;

namespace {

const QString kTransferPath = QStringLiteral("/api/v1/drives/:driveId/items/:itemId/transfer-ownership");

// The id doubles as the display name, which is enough for tests that compare recipients or read
// their id.
Recipient ownershipRecipient(const QString& id, SharePrincipalType type)
{
    Recipient recipient;
    recipient.id = id;
    recipient.type = type;
    recipient.displayName = id;
    return recipient;
}

// Bundles what the dialog needs from the fixture, with a timer factory that lets the test decide
// when the debounce ends. The factory holds f by reference, so the fixture must outlive the
// dialog.
TransferOwnershipServices ownershipServices(test::ShareDialogFixture& f)
{
    return { *f.remote, f.permissions, f.clock, [&f] {
                auto timer = std::make_unique<test::ManualDebounce>();
                // The raw pointer has to be taken before the timer is moved out. It stays usable
                // only while the new owner keeps the timer alive.
                f.debounce = timer.get();
                return std::unique_ptr<SearchDebounceTimer>(std::move(timer));
            } };
}

// Gives the accessible names of the suggestion rows now present; the list is empty until a search
// has brought results.
QStringList suggestionNames(test::ShareDialogFixture& f)
{
    QStringList names;
    for (QWidget* row : f.named(QStringLiteral("suggestionRow")))
        names.append(row->accessibleName());
    return names;
}

} // namespace

// Giving an item to another user: who may be picked, when the request may go, and what
// a success and a failure leave behind, against the loopback service.
class OwnershipTransferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyUsersAreOffered()
    {
        const Recipient user = ownershipRecipient(QStringLiteral("u1"), SharePrincipalType::user);
        const RecipientSearchState mixed = RecipientSearchLoaded { { ownershipRecipient("g", SharePrincipalType::group),
            user, ownershipRecipient("c", SharePrincipalType::circle),
            ownershipRecipient("x@y.fr", SharePrincipalType::externalEmail),
            ownershipRecipient("o", SharePrincipalType::organization) } };
        // Of the five results only u1 has the user type, so the loaded state shrinks to that
        // single entry.
        QCOMPARE(ownershipCandidates(mixed), RecipientSearchState(RecipientSearchLoaded { { user } }));
        const RecipientSearchState groups
            = RecipientSearchLoaded { { ownershipRecipient("g", SharePrincipalType::group) } };
        // When the filter leaves nobody, the state becomes Empty rather than Loaded with no
        // entries. A state without results, such as Loading, passes through unchanged.
        QCOMPARE(ownershipCandidates(groups), RecipientSearchState(RecipientSearchEmpty {}));
        QCOMPARE(ownershipCandidates(RecipientSearchLoading {}), RecipientSearchState(RecipientSearchLoading {}));
    }

    void transferNeedsAUserAndTheAcknowledgementAndDropsTheCachedRight()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.service.on("POST", kTransferPath, [](const RecordedRequest&) { return FakeResponse::noContent(); });
        // The entry has to exist beforehand, or its absence at the end would prove nothing.
        f.permissions.put(QStringLiteral("item-1"), ItemPermissionLoaded { SharePermission::manage, {}, f.clock.nowUtc() });
        OwnershipTransfer transfer(*f.remote, f.permissions, QStringLiteral("drive-1"), QStringLiteral("item-1"));
        // The selection checks the type itself: a group is ignored and nothing becomes selected,
        // whatever the search filter let through.
        transfer.select(ownershipRecipient(QStringLiteral("grp"), SharePrincipalType::group));
        QVERIFY(!transfer.selected());
        transfer.select(ownershipRecipient(QStringLiteral("user-2"), SharePrincipalType::user));
        QVERIFY(!transfer.canSubmit());
        // A user is selected but the acknowledgement is still missing, so submit() answers false.
        QVERIFY(!runTask(transfer.submit()));
        transfer.setAcknowledged(true);
        QVERIFY(transfer.canSubmit());
        // Kept unawaited so that submitting() can be seen true and a second submit tried while the
        // first is pending.
        QCoro::Task<bool> first = transfer.submit();
        QVERIFY(transfer.submitting());
        QVERIFY(!runTask(transfer.submit()));
        QVERIFY(runTask(std::move(first)));
        const auto sent = f.service.requestsTo("POST", kTransferPath);
        // Of the three submits, the one without acknowledgement and the one made during the first
        // sent nothing, which leaves a single request.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().jsonObject(), QJsonObject({ { "newOwnerUserId", "user-2" } }));
        QVERIFY(!f.permissions.get(QStringLiteral("item-1")));
    }

    void aFailureKeepsTheChoice()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.service.on("POST", kTransferPath, [](const RecordedRequest&) {
            return FakeResponse::error(403, QStringLiteral("Not the owner"), QStringLiteral("FORBIDDEN"));
        });
        OwnershipTransfer transfer(*f.remote, f.permissions, QStringLiteral("drive-1"), QStringLiteral("item-1"));
        transfer.select(ownershipRecipient(QStringLiteral("user-2"), SharePrincipalType::user));
        transfer.setAcknowledged(true);
        QVERIFY(!runTask(transfer.submit()));
        // The failure is stored on the transfer, while the person and the acknowledgement stay as
        // they were. canSubmit() is therefore true again and a retry needs no new input.
        QVERIFY(transfer.failure());
        QCOMPARE(transfer.failure()->kind(), FailureKind::Forbidden);
        QCOMPARE(transfer.selected()->id, QStringLiteral("user-2"));
        QVERIFY(transfer.acknowledged());
        QVERIFY(transfer.canSubmit());
        // Dropping the person does not clear the acknowledgement, but one without the other is not
        // enough to submit.
        transfer.dropSelection();
        QVERIFY(transfer.acknowledged());
        QVERIFY(!transfer.canSubmit());
    }

    // The dialog as the owner meets it: only people among the suggestions, "Transferer"
    // only with a person and the box, the failure's French title under the box with the
    // choice kept, and the answer true once the service took it.
    void theDialogOffersPeopleAndKeepsTheChoiceOnFailure()
    {
        test::ShareDialogFixture f;
        QVERIFY(f.open());
        // Both names contain the letters "an" typed below, so the group is missing from the
        // suggestions because of its type and not because of the query.
        f.shares.addRecipient({ { "id", "u-ana" }, { "type", "USER" }, { "displayName", "Ana Lima" }, { "email", "ana@k.fr" } });
        f.shares.addRecipient({ { "id", "g-an" }, { "type", "GROUP" }, { "displayName", "Equipe Analyse" } });
        int calls = 0;
        // The first request gets a 403 and the following ones succeed, so one showing of the
        // dialog covers both the failure and the retry.
        f.service.on("POST", kTransferPath, [&calls](const RecordedRequest&) {
            return ++calls == 1 ? FakeResponse::error(403, QStringLiteral("Not the owner"), QStringLiteral("FORBIDDEN"))
                                : FakeResponse::noContent();
        });
        // The task stays pending while the dialog is open and is awaited at the end for its
        // answer.
        QCoro::Task<bool> showing = TransferOwnershipDialog::show(
            f.window.get(), ownershipServices(f), QStringLiteral("d1"), QStringLiteral("item-1"), QStringLiteral("Plan.pdf"));
        auto* submit = f.find<AppButton>(QStringLiteral("ownerSubmit"));
        auto* acknowledge = f.find<QCheckBox>(QStringLiteral("ownerAcknowledge"));
        QVERIFY(!submit->isEnabled());
        f.find<AppTextField>(QStringLiteral("ownerSearchField"))->setText(QStringLiteral("an"));
        // Setting the text only arms the debounce; firing it by hand takes the place of the delay.
        // The results still arrive asynchronously, hence the wait that follows.
        f.debounce->fire();
        QVERIFY(test::waitUntil([&] { return !suggestionNames(f).isEmpty(); }));
        QCOMPARE(suggestionNames(f), QStringList { QStringLiteral("Ana Lima") });
        QTest::mouseClick(f.named(QStringLiteral("suggestionRow")).first(), Qt::LeftButton);
        // Picking a person swaps the search field for the tile. isVisibleTo() asks whether a
        // widget would show once the window does, so the check does not depend on the window being
        // on screen.
        QVERIFY(f.find<QWidget>(QStringLiteral("ownerSelectedTile"))->isVisibleTo(f.window.get()));
        QVERIFY(!f.find<QWidget>(QStringLiteral("ownerSearchField"))->isVisibleTo(f.window.get()));
        QVERIFY(!submit->isEnabled());
        // The box is ticked, cleared and ticked again because the button must follow it both ways;
        // the last click leaves it ready to submit.
        acknowledge->click();
        QVERIFY(submit->isEnabled());
        acknowledge->click();
        QVERIFY(!submit->isEnabled());
        acknowledge->click();

        submit->click();
        auto* error = f.find<QLabel>(QStringLiteral("ownerError"));
        QVERIFY(test::waitUntil([&] { return error->isVisibleTo(f.window.get()); }));
        // The expected title comes from the same presenter and the window's own localisation, so
        // the wording is not copied here.
        QCOMPARE(error->text(), FailurePresenter(AppL10n::of(f.window.get())).title(ForbiddenFailure(QStringLiteral("Not the owner"))));
        QCOMPARE(f.find<QLabel>(QStringLiteral("ownerSelectedName"))->text(), QStringLiteral("Ana Lima"));
        QVERIFY(acknowledge->isChecked());
        QVERIFY(submit->isEnabled());
        // Nothing is picked or ticked again: the retry goes out with the kept choice, and the
        // success closes the dialog with true.
        submit->click();
        QVERIFY(runTask(std::move(showing)));
        QCOMPARE(f.service.requestsTo("POST", kTransferPath).last().jsonObject(), QJsonObject({ { "newOwnerUserId", "u-ana" } }));
    }

    // A press outside leaves the dialog open; "Annuler" answers false and sends nothing.
    void outsideDoesNotCloseAndCancelAnswersFalse()
    {
        test::ShareDialogFixture f;
        QVERIFY(f.open());
        QCoro::Task<bool> showing = TransferOwnershipDialog::show(
            f.window.get(), ownershipServices(f), QStringLiteral("d1"), QStringLiteral("item-1"), QStringLiteral("Plan.pdf"));
        auto* dialog = f.find<TransferOwnershipDialog>(QStringLiteral("transferOwnershipDialog"));
        // The press goes to the dialog widget itself, 3 pixels in from its top left corner, which
        // counts as outside here.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!dialog->isFinished());
        f.find<AppButton>(QStringLiteral("ownerCancel"))->click();
        // Awaiting the answer first means the dialog has ended by the time the list of requests is
        // checked.
        QVERIFY(!runTask(std::move(showing)));
        QVERIFY(f.service.requestsTo("POST", kTransferPath).isEmpty());
    }
};

KORVANE_TEST(OwnershipTransferTest)

#include "ownership_transfer_test.moc"
