/*
 * Shows the shared link as a single child screen that follows the state of the page's cubit. Each
 * stateChanged runs render(), which keeps the current screen if it still fits the state and
 * otherwise replaces it with what screenForState() builds. The constructor draws once before it
 * opens the token, so there is a screen from the start. Going back inside the page concerns only a
 * file opened from the folder view.
 */
#include "features/sharing/presentation/public_share_consumer_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/presentation/public_file_view.h"
#include "features/sharing/presentation/public_folder_view.h"
#include "features/sharing/presentation/share_chrome.h"
#include "features/sharing/presentation/share_password_gate.h"
#include "features/sharing/presentation/share_status_screens.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QVBoxLayout>

namespace korvane {

namespace {

// The folder view follows its holder by itself: kept while the folder stays shown, so
// the search and the scroll survive a new listing.
bool keepsFolderView(QWidget* screen, const PublicFolderState& state)
{
    return screen && qobject_cast<PublicFolderView*>(screen) && std::holds_alternative<PublicFolderReady>(state);
}

// The skeleton shown before the link is asked for stays while it loads: the same
// picture, made twice, would only flash.
bool keepsSkeleton(QWidget* screen, const PublicFolderState& state)
{
    // On the first render there is no screen yet; qobject_cast of null gives null, so the skeleton
    // gets built.
    return qobject_cast<ShareLoadingSkeleton*>(screen)
        && (std::holds_alternative<PublicFolderInitial>(state) || std::holds_alternative<PublicFolderLoading>(state));
}

} // namespace

PublicShareConsumerPage::PublicShareConsumerPage(
    const PublicPagesContext& context, const std::optional<QString>& token, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_cubit(std::make_unique<PublicFolderCubit>(*context.datasource, context.save, *context.clock))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("public-share-page"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Connected before open(), so that no state change made by the opening is missed. With a null
    // or empty token nothing is opened here, and the screen of the cubit's starting state stays.
    connect(m_cubit.get(), &PublicFolderCubit::stateChanged, this, &PublicShareConsumerPage::render);
    render();
    if (token && !token->isEmpty())
        fireAndForget(m_cubit->open(*token), QStringLiteral("ouverture du lien"));
}

PublicShareConsumerPage::~PublicShareConsumerPage()
{
    // Runs while the cubit still exists. The cubit then goes with the members, before QWidget's
    // destructor deletes the child screens that were handed it.
    m_cubit->close();
}

bool PublicShareConsumerPage::goBack()
{
    auto* folder = qobject_cast<PublicFolderView*>(m_screen);
    // False tells the caller that no step back was made here: another screen is shown, or the
    // folder has no file open.
    if (!folder || !folder->isFileOpen())
        return false;
    folder->closeFile();
    return true;
}

void PublicShareConsumerPage::render()
{
    // The old screen may be the sender of what changed the state (the gate's Enter):
    // it goes once control is back in the event loop.
    if (keepsFolderView(m_screen, m_cubit->state()) || keepsSkeleton(m_screen, m_cubit->state()))
        return;
    if (m_screen) {
        // Hidden at once because the old screen stays in the layout until it is deleted, and a
        // hidden widget takes no room there, so the new one gets the whole page.
        m_screen->hide();
        m_screen->deleteLater();
    }
    m_screen = screenForState();
    m_layout->addWidget(m_screen);
}

QWidget* PublicShareConsumerPage::screenForState()
{
    const PublicFolderState& state = m_cubit->state();
    if (const auto* asked = std::get_if<PublicFolderPasswordRequired>(&state))
        return new ShareCenteredCard(new SharePasswordGate(*m_cubit, asked->failure, this), this);
    if (const auto* conditional = std::get_if<PublicFolderConditional>(&state))
        return new ShareConditionalScreen(conditional->state, this);
    if (const auto* error = std::get_if<PublicFolderError>(&state))
        return new ShareUnavailableScreen(error->reason, this);
    if (std::holds_alternative<PublicFolderReady>(state))
        return new PublicFolderView(m_context, *m_cubit, this);
    if (const auto* file = std::get_if<PublicFileReady>(&state)) {
        // The state carries the link's own file rather than an entry picked from a folder listing,
        // so no path and no modification date are passed.
        return new PublicFileView(m_context, *m_cubit,
            PublicFileViewArgs { .token = file->token,
                .metadata = file->metadata,
                .name = file->metadata.name,
                .mimeType = file->metadata.mimeType,
                .sizeBytes = file->metadata.sizeBytes,
                .modifiedAt = std::nullopt,
                .path = std::nullopt,
                .sessionToken = file->sessionToken },
            this);
    }
    // Reached by the states not tested above, the initial and loading ones among them;
    // keepsSkeleton() then keeps this widget from one to the other.
    return new ShareLoadingSkeleton(this);
}

} // namespace korvane

#include "moc_public_share_consumer_page.cpp"
