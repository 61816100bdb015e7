/*
 * Shows the drive, selection, upload and sync state as segments on the window's status line. A
 * change in a source leads to render(), which takes a fresh snapshot with inputs(), has
 * FilesStatusBarModel build a model from it and stops if that model is already on screen.
 * Otherwise it makes new segment widgets, wires their clicks and hands them to the bar. The upload
 * queue, transfers controller and feed may be null, while the drive and selection are references
 * that must be alive whenever the bar renders.
 */
#include "features/files/presentation/files_desktop_status_bar.h"

#include "core/common/file_name_bytes.h"
#include "design_system/desktop/desktop_status_bar.h"
#include "design_system/desktop/status_bar_segment.h"
#include "design_system/theme/app_theme.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/files_status_feed.h"
#include "features/files/application/selection_cubit.h"
#include "features/upload/application/transfers_panel_controller.h"
#include "features/upload/application/transfers_summary.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

#include <QPointer>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The leading FF is the alpha byte, so the orange is opaque. It is fixed here, not taken from the
// ColorScheme, and so stays the same in every theme.
const QColor kQuotaWarningOrange = QColor::fromRgba(0xFFE08600);

AppIconGlyph statusGlyph(FilesStatusSegment::Icon icon)
{
    using Icon = FilesStatusSegment::Icon;
    // There is no default label, so a compiler can warn when a new icon is added without a glyph.
    switch (icon) {
    case Icon::person:
        return AppIconGlyph::Person;
    case Icon::business:
        return AppIconGlyph::Business;
    case Icon::folder:
        return AppIconGlyph::Folder;
    case Icon::storage:
        return AppIconGlyph::Storage;
    case Icon::offlinePin:
        return AppIconGlyph::OfflinePin;
    case Icon::checkBox:
        return AppIconGlyph::CheckBox;
    case Icon::cloudOff:
        return AppIconGlyph::CloudOff;
    case Icon::syncProblem:
        return AppIconGlyph::SyncProblem;
    case Icon::cloudDone:
        return AppIconGlyph::CloudDone;
    case Icon::sync:
        return AppIconGlyph::Sync;
    }
    return AppIconGlyph::None;
}

} // namespace

FilesDesktopStatusBar::FilesDesktopStatusBar(Sources sources, QWidget* parent)
    : QWidget(parent)
    , m_sources(sources)
    , m_bar(new DesktopStatusBar(kMinimumWindowWidth, this))
{
    setObjectName(QStringLiteral("filesDesktopStatusBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    connect(&m_sources.activeDrive, &StateHolderBase::stateChanged, this, &FilesDesktopStatusBar::render);
    connect(&m_sources.selection, &StateHolderBase::stateChanged, this, &FilesDesktopStatusBar::render);
    if (m_sources.uploads)
        connect(m_sources.uploads, &StateHolderBase::stateChanged, this, &FilesDesktopStatusBar::render);
    if (m_sources.feed) {
        connect(m_sources.feed, &FilesStatusFeed::changed, this, &FilesDesktopStatusBar::render);
        // A click on the sync segment reaches the feed through this widget's own signal, so others
        // can listen to it too. Without a feed the signal is still emitted.
        connect(this, &FilesDesktopStatusBar::syncNowRequested, m_sources.feed, &FilesStatusFeed::syncNow);
    }
    // The connections above fire on later changes only; this call shows the state the sources
    // already have.
    render();
}

StatusBarSegment* FilesDesktopStatusBar::makeSegment(const FilesStatusSegment& spec, const ColorScheme& colors)
{
    auto* segment = new StatusBarSegment(statusGlyph(spec.icon), spec.label, spec.tooltip);
    // Any other tone sets no colour, which leaves the segment with its own default.
    if (spec.tone == FilesStatusSegment::Tone::error)
        segment->setColor(colors.error);
    else if (spec.tone == FilesStatusSegment::Tone::warning)
        segment->setColor(kQuotaWarningOrange);
    return segment;
}

FilesStatusBarInputs FilesDesktopStatusBar::inputs() const
{
    FilesStatusBarInputs in;
    // The cast gives null while no drive is loaded, and the drive summary then stays unset.
    if (const auto* loaded = m_sources.activeDrive.as<ActiveDriveLoaded>())
        in.drive = FilesStatusBarInputs::DriveSummary { loaded->drive.type == DriveType::personal, displayName(loaded->drive.name) };
    in.selectedCount = m_sources.selection.count();
    in.selectedBytes = m_sources.selection.selectedSizeBytes();
    if (m_sources.uploads)
        in.activeUploads = activeUploadCount(m_sources.uploads->state());
    // Without a feed these fields keep the defaults of FilesStatusBarInputs.
    if (const FilesStatusFeed* feed = m_sources.feed) {
        in.sync = feed->syncState();
        // The message may be the service's or a technical one: the bar shows the
        // generic title of an unknown failure in the user's language.
        if (const std::optional<QString> message = feed->syncErrorMessage())
            in.syncErrorTitle = FailurePresenter(AppL10n::of(this)).title(UnknownFailure(*message));
        in.syncProblem = feed->syncProblem();
        in.unsyncedCount = feed->unsyncedCount();
        in.unsyncedReasons = feed->unsyncedReasons();
        in.syncSettled = feed->syncSettled();
        in.pinnedCount = feed->pinnedCount();
        in.quota = feed->quota();
    }
    return in;
}

void FilesDesktopStatusBar::render()
{
    FilesStatusBarModel next = FilesStatusBarModel::build(inputs());
    // m_rendered matters on the first pass: a first model equal to the default-built m_model would
    // otherwise be taken as already shown. Later, equal models keep the existing widgets in place.
    if (m_rendered && next == m_model)
        return;
    m_rendered = true;
    m_model = std::move(next);
    const ColorScheme colors = AppTheme::of(this).colors();
    const auto make = [this, &colors](const FilesStatusSegment& spec) -> QWidget* {
        StatusBarSegment* segment = makeSegment(spec, colors);
        // Without a transfers controller the uploads segment is still shown, but as plain text
        // that cannot be clicked.
        if (spec.action == FilesStatusSegment::Action::openTransfers && m_sources.transfers) {
            segment->setObjectName(QStringLiteral("transfersSegment"));
            segment->setClickable(true);
            // The lambda holds a QPointer because the controller may be destroyed while the
            // segment is still on screen; the click then does nothing.
            QPointer<TransfersPanelController> transfers(m_sources.transfers);
            connect(segment, &StatusBarSegment::clicked, this, [transfers] {
                if (transfers)
                    transfers->open();
            });
        } else if (spec.action == FilesStatusSegment::Action::syncNow) {
            segment->setObjectName(QStringLiteral("syncNowSegment"));
            segment->setClickable(true);
            connect(segment, &StatusBarSegment::clicked, this, &FilesDesktopStatusBar::syncNowRequested);
        }
        return segment;
    };
    // Both lists keep the model's order. The segments are created without a parent and passed to
    // the bar together.
    QList<QWidget*> leading;
    for (const FilesStatusSegment& spec : m_model.leading)
        leading.append(make(spec));
    QList<QWidget*> trailing;
    for (const FilesStatusSegment& spec : m_model.trailing)
        trailing.append(make(spec));
    m_bar->setSegments(leading, trailing);
}

} // namespace korvane

#include "moc_files_desktop_status_bar.cpp"
