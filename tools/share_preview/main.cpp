// Shows the share dialog of one file over the loopback fake service, which holds three
// accesses (a person, a group, an external address) and a small directory: the dialog
// with no access, with the accesses, with suggestions, with three recipients staged, the
// settings of an access, or the external invitation; its general access with no link, an
// open link, a protected link, the advanced options or a refused change; or the ownership
// transfer before and after a pick; or, "hostile", an item and an access named as a
// hostile service may name them; in the light or dark theme. The window's
// "Partager…" and "Transférer la propriété…" buttons open the dialogs again.
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/domain/public_link_url.h"
#include "features/sharing/presentation/general_access_cards.h"
#include "features/sharing/presentation/share_hub_dialog.h"
#include "features/sharing/presentation/transfer_ownership_dialog.h"
#include "preview_support/preview_command_line.h"
#include "sharing/sharing_fixture.h"
#include "support/fake_item_links.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using korvane::test::userShare;

const QString kItemName = QStringLiteral("Rapport annuel 2026 — version finale.pdf");
// What a hostile service may name the item and an access: a name of thousands of
// characters without a blank, disguised by a right-to-left override, and markup.
const QString kHostileItemName = QString(4000, QLatin1Char('A')) + QStringLiteral("\u202Efdp.exe");
const QString kHostileRecipient = QStringLiteral("<b>Gras</b> <a href=\"https://x.example\">lien</a> ")
    + QString(3000, QLatin1Char('B'));

// Puts the accesses on "item-1", the same id that the dialogs are opened with. The hostile scene
// adds its own access ahead of the usual three, which makes four.
void seedShares(korvane::test::FakeShares& shares, const QString& scene)
{
    if (scene == QLatin1String("hostile"))
        shares.addShare(QStringLiteral("item-1"), userShare(QStringLiteral("s0"), QStringLiteral("u-x"), kHostileRecipient, QStringLiteral("READ")));
    shares.addShare(QStringLiteral("item-1"), userShare(QStringLiteral("s1"), QStringLiteral("u-ana"), QStringLiteral("Ana Lima"), QStringLiteral("WRITE")));
    // The group and the external address are built by the same helper as a person and then given
    // one more field: a download ban for the group, an expiry for the address. Between them, the
    // three accesses cover three recipient types and three permissions.
    QJsonObject group = userShare(QStringLiteral("s2"), QStringLiteral("g-mkt"), QStringLiteral("Équipe Marketing"),
        QStringLiteral("READ"), QStringLiteral("GROUP"));
    group.insert(QStringLiteral("disableDownload"), true);
    shares.addShare(QStringLiteral("item-1"), group);
    QJsonObject external = userShare(QStringLiteral("s3"), QStringLiteral("jean.dupont@partenaire.fr"),
        QStringLiteral("jean.dupont@partenaire.fr"), QStringLiteral("COMMENT"), QStringLiteral("EXTERNAL_EMAIL"));
    external.insert(QStringLiteral("expiresAt"), QStringLiteral("2027-07-15T10:00:00Z"));
    shares.addShare(QStringLiteral("item-1"), external);
}

// Fills the directory that the searches run against. Four of the five names contain "an", the text
// that several scenes type, and "u-ana" also holds the seeded access "s1". The scenes click rows
// by exact name, so a displayName changed here must be changed there too.
void seedDirectory(korvane::test::FakeShares& shares)
{
    shares.addRecipient({ { "id", "u-ana" }, { "type", "USER" }, { "displayName", "Ana Lima" }, { "email", "ana.lima@korvane.fr" } });
    shares.addRecipient({ { "id", "u-anais" }, { "type", "USER" }, { "displayName", "Anaïs Martin" }, { "email", "anais.martin@korvane.fr" } });
    shares.addRecipient({ { "id", "u-antoine" }, { "type", "USER" }, { "displayName", "Antoine Bernard" }, { "email", "antoine.bernard@korvane.fr" } });
    shares.addRecipient({ { "id", "g-analyse" }, { "type", "GROUP" }, { "displayName", "Équipe Analyse" }, { "memberCount", 12 },
        { "description", "Analyse financière et contrôle de gestion" } });
    shares.addRecipient({ { "id", "c-direction" }, { "type", "CIRCLE" }, { "displayName", "Cercle Direction" }, { "memberCount", 1 } });
}

// Searches from the top of the root's window down through the object tree, so it also finds
// widgets of a dialog parented to that window. It returns null when nothing has both the name and
// the type, and callers must check for that.
template <typename T>
T* childNamed(QWidget* root, const char* name)
{
    return root->window()->findChild<T*>(QString::fromLatin1(name));
}

// Replaces the whole text of the search field instead of adding to it, so a second call begins a
// new search. Without an open share dialog it does nothing.
void typeInSearch(QWidget* window, const QString& text)
{
    auto* field = childNamed<korvane::AppTextField>(window, "recipientSearchField");
    if (field)
        field->setText(text);
}

// All rows share one object name, so the accessible name tells them apart. The function returns
// right after the click: the click may rebuild the list, and the row pointers gathered before it
// must not be used again. With no matching row, nothing is clicked.
void clickSuggestion(QWidget* window, const QString& name)
{
    for (QWidget* row : window->findChildren<QWidget*>(QStringLiteral("suggestionRow"))) {
        if (row->accessibleName() == name) {
            QTest::mouseClick(row, Qt::LeftButton);
            return;
        }
    }
}

// Finds the card by its mode and not by its text, so the wording of the cards can change without
// touching this.
void clickAccessCard(QWidget* window, korvane::GeneralAccessMode mode)
{
    for (auto* card : window->findChildren<korvane::GeneralAccessCard*>()) {
        if (card->mode() == mode)
            card->click();
    }
}

// Picks the part of the dialog that gets the focus. "link-protected" also starts with "link", so
// it has to be tested before the prefix: "link-public" gives link, "link-protected" gives
// linkPassword and "access" gives recipients.
korvane::ShareHubFocus focusOf(const QString& scene)
{
    if (scene == QLatin1String("link-protected"))
        return korvane::ShareHubFocus::linkPassword;
    if (scene.startsWith(QLatin1String("link")))
        return korvane::ShareHubFocus::link;
    return korvane::ShareHubFocus::recipients;
}

// Gives the item a public link in three scenes. The others start without one, among them
// "link-restricted" and "link-error", where the link is still to be created when the change is
// refused.
void seedLink(korvane::test::FakeItemLinks& links, const QString& scene)
{
    if (scene == QLatin1String("link-public"))
        links.setLink(QStringLiteral("item-1"), { { "token", "Xy7-rapport" }, { "permission", "READ" },
                                                  { "expiresAt", "2027-03-31T22:00:00Z" } });
    else if (scene == QLatin1String("link-protected"))
        links.setLink(QStringLiteral("item-1"), { { "token", "Xy7-rapport" }, { "requiresPassword", true },
                                                  { "permission", "COMMENT" }, { "disableDownload", true } });
    else if (scene == QLatin1String("link-advanced"))
        links.setLink(QStringLiteral("item-1"), { { "token", "Xy7-rapport" }, { "permission", "READ" },
                                                  { "maxDownloads", 25 }, { "allowWatermark", true }, { "requireAuthentication", true } });
}

} // namespace

// Starts the fake service and seeds it before any dialog opens, then lets timers play the user's
// part for the chosen scene. The dialogs talk to the service through the real client, so each step
// has to leave time for the answers.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("empty, access, suggestions, staged, edit, invite, link-restricted, link-public, link-protected, "
                       "link-advanced, link-error, ownership, ownership-picked or hostile"),
        QStringLiteral("access"), 1280);
    commandLine.process(app);
    const QString scene = commandLine.scene();
    const QString itemName = scene == QLatin1String("hostile") ? kHostileItemName : kItemName;

    korvane::test::SharingFixture fixture;
    // qFatal ends the program here, since every dialog below needs the service.
    if (!fixture.start())
        qFatal("the loopback service could not start");
    // The "empty" scene skips the accesses but keeps the directory, so people can still be
    // searched for.
    if (scene != QLatin1String("empty"))
        seedShares(fixture.shares, scene);
    seedDirectory(fixture.shares);
    // The service's side of the links. It answers the requests that the data source below sends
    // through the client, and the scenes steer it to prepare a link or a refusal.
    korvane::test::FakeItemLinks itemLinks(fixture.service);
    seedLink(itemLinks, scene);
    korvane::PublicLinkRemoteDatasource links(*fixture.client);

    QWidget window;
    window.setObjectName(QStringLiteral("sharePreviewWindow"));
    window.setWindowTitle(QStringLiteral("Partage — aperçu"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(32, 32, 32, 32);
    // The window keeps the ordinary name even in the hostile scene; the long one goes to the
    // dialogs alone.
    column->addWidget(new korvane::TextLabel(kItemName, korvane::TextLevel::titleMedium, korvane::TextTone::standard, &window));
    auto* open = new korvane::AppButton(QStringLiteral("Partager…"), korvane::AppButtonVariant::Primary, &window);
    open->setObjectName(QStringLiteral("openShareDialog"));
    column->addWidget(open, 0, Qt::AlignLeft);
    auto* transfer = new korvane::AppButton(QStringLiteral("Transférer la propriété…"), korvane::AppButtonVariant::Secondary, &window);
    transfer->setObjectName(QStringLiteral("openTransferDialog"));
    column->addWidget(transfer, 0, Qt::AlignLeft);
    // Receives the answer of whichever dialog closed last, so a walk can read what the dialog
    // returned.
    auto* answer = new korvane::TextLabel(QString(), korvane::TextLevel::bodySmall, korvane::TextTone::muted, &window);
    answer->setObjectName(QStringLiteral("dialogAnswer"));
    column->addWidget(answer);
    column->addStretch(1);
    window.resize(commandLine.width(), 800);
    window.move(0, 0);
    window.show();

    // Builds a new set of services on each call, because show() takes them by move. They point at
    // objects of main, which live until the event loop has ended, so the buttons can call this as
    // often as they like.
    const auto showDialog = [&] {
        korvane::ShareHubServices services { *fixture.remote, fixture.permissions, korvane::SystemClock::instance(), {} };
        services.links = &links;
        services.linkUrls.emplace(QStringLiteral("https://partage.korvane.fr"), QSet<QString> {});
        // The dialog's answer comes when its task finishes, long after this call has returned. The
        // callback then writes it to the label, which is also passed as the context.
        korvane::fireAndForget(korvane::ShareHubDialog::show(&window, std::move(services), QStringLiteral("d1"),
                                   QStringLiteral("item-1"), itemName, focusOf(scene)),
            QStringLiteral("apercu du partage"), answer, [answer](bool changed) {
                answer->setText(changed ? QStringLiteral("Le dialogue a répondu : modifié")
                                        : QStringLiteral("Le dialogue a répondu : rien de modifié"));
            });
    };
    // Opens the ownership transfer on the same item, in the same way: new services each time, and
    // a boolean answer that tells a transfer from a cancellation.
    const auto showTransfer = [&] {
        korvane::TransferOwnershipServices services { *fixture.remote, fixture.permissions,
            korvane::SystemClock::instance(), {} };
        korvane::fireAndForget(korvane::TransferOwnershipDialog::show(&window, std::move(services), QStringLiteral("d1"),
                                   QStringLiteral("item-1"), itemName),
            QStringLiteral("apercu du transfert"), answer, [answer](bool transferred) {
                answer->setText(transferred ? QStringLiteral("Le transfert a répondu : transféré")
                                            : QStringLiteral("Le transfert a répondu : annulé"));
            });
    };
    // Accepts a transfer with an empty success answer and changes nothing in the seeded data, so
    // the transfer can be repeated. The route is in place before either dialog can send a request.
    fixture.service.on("POST", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/transfer-ownership"),
        [](const korvane::test::RecordedRequest&) { return korvane::test::FakeResponse::noContent(); });
    // The buttons run the same functions as the start of the scene, so a dialog opened again has
    // the same item name and the same focus. The timed steps below are not played again.
    QObject::connect(open, &QAbstractButton::clicked, &window, showDialog);
    QObject::connect(transfer, &QAbstractButton::clicked, &window, showTransfer);
    if (scene.startsWith(QLatin1String("ownership")))
        showTransfer();
    else
        showDialog();

    // The event loop has not started yet at this point. The delay lets the dialog appear and its
    // first requests be answered before the steps look for its widgets by name; a widget that is
    // not there yet makes its step do nothing.
    QTimer::singleShot(600, &app, [&] {
        if (scene == QLatin1String("suggestions")) {
            typeInSearch(&window, QStringLiteral("an"));
        } else if (scene == QLatin1String("staged")) {
            // Stages a person, a group and an outside address, one after the other. Each search
            // gets 700 ms for its suggestions before a row is clicked, so the last recipient is
            // entered about 2000 ms after the start: 600 + 700 + 700.
            typeInSearch(&window, QStringLiteral("an"));
            QTimer::singleShot(700, &app, [&] {
                clickSuggestion(&window, QStringLiteral("Anaïs Martin"));
                // Replaces "an", so the next suggestions are those for the group.
                typeInSearch(&window, QStringLiteral("analyse"));
                QTimer::singleShot(700, &app, [&] {
                    clickSuggestion(&window, QStringLiteral("Équipe Analyse"));
                    typeInSearch(&window, QStringLiteral("marc.petit@partenaire.fr"));
                    // This address is not in the directory, so there is no suggestion to click.
                    // Setting the text does not submit it either, so the field's signal is emitted
                    // as if Enter had been pressed.
                    if (auto* field = childNamed<korvane::AppTextField>(&window, "recipientSearchField"))
                        Q_EMIT field->submitted(field->text());
                });
            });
        } else if (scene == QLatin1String("edit")) {
            // Several accesses may carry a button of this name; the lookup returns one of them,
            // which is enough to show the settings of an access.
            if (auto* tune = childNamed<korvane::AppIconButton>(&window, "shareSettingsButton"))
                tune->click();
        } else if (scene == QLatin1String("link-advanced")) {
            if (auto* toggle = childNamed<QAbstractButton>(&window, "linkAdvancedToggle"))
                toggle->click();
            // The options need time to be shown and laid out after the toggle, or the scroll area
            // would aim at an outdated position. Nothing is scrolled unless both widgets are
            // found.
            QTimer::singleShot(400, &app, [&] {
                auto* scroll = childNamed<QScrollArea>(&window, "shareHubScroll");
                if (auto* options = childNamed<QWidget>(&window, "linkAdvancedOptions"); scroll && options)
                    scroll->ensureWidgetVisible(options, 0, 0);
            });
        } else if (scene == QLatin1String("link-error")) {
            // The refusal has to be armed before the click, because it applies to the next change
            // the service receives. The click then asks for a public link and is answered with
            // 403.
            itemLinks.refuseNextChange(korvane::test::FakeResponse::error(
                403, QStringLiteral("Forbidden"), QStringLiteral("FORBIDDEN")));
            clickAccessCard(&window, korvane::GeneralAccessMode::publicLink);
        } else if (scene.startsWith(QLatin1String("ownership"))) {
            // Both ownership scenes type the search; "ownership" stops there, with the suggestions
            // and no new owner chosen.
            if (auto* field = childNamed<korvane::AppTextField>(&window, "ownerSearchField"))
                field->setText(QStringLiteral("an"));
            if (scene == QLatin1String("ownership-picked")) {
                // Waits for the suggestions, picks the new owner and then ticks the
                // acknowledgement, about 1500 ms after the start. The transfer itself is not
                // confirmed, so the dialog stays open on the filled form.
                QTimer::singleShot(900, &app, [&] {
                    clickSuggestion(&window, QStringLiteral("Anaïs Martin"));
                    if (auto* box = childNamed<QCheckBox>(&window, "ownerAcknowledge"))
                        box->setChecked(true);
                });
            }
        } else if (scene == QLatin1String("invite")) {
            // The click goes through the button's own handler, so the external invitation opens as
            // it would for a user.
            if (auto* invite = childNamed<korvane::AppButton>(&window, "inviteExternalButton"))
                invite->click();
        }
    });
    // Runs until the last window is closed. The timers and dialogs above refer to locals of main,
    // which therefore have to stay alive until this returns.
    return app.exec();
}
