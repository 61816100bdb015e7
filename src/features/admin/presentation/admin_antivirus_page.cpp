/*
 * Shows the antivirus metrics as cards and opens a details dialog for one scanned item. The page
 * and the dialog's view each own a cubit and redraw from its state on stateChanged: input starts a
 * coroutine on the cubit, and the outcome comes back through render(). One inspection runs from
 * inspect() over openDetails() to QuarantineDetailsDialog::show(), whose result decides whether
 * the metrics are loaded again. Code that touches a widget after a wait checks a QPointer first,
 * since the widget may be gone by then.
 */
#include "features/admin/presentation/admin_antivirus_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "error_views/app_error_state_view.h"
#include "features/admin/application/antivirus_cubits.h"
#include "features/admin/presentation/admin_scans_widgets.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace korvane {

namespace {

// Describes one card. The count is a pointer to a member of AntivirusMetrics, so the table of
// cards can name the figure to show before any metrics exist.
struct AntivirusCardSpec {
    const char* label;
    QColor color;
    qint64 AntivirusMetrics::*count;
};

// Builds one card with the count above its label. The count is fixed at creation, which is why the
// page makes new cards for new metrics instead of updating the old ones.
AppCard* antivirusCard(QWidget* parent, const AntivirusCardSpec& spec, qint64 count)
{
    const AppTheme theme = AppTheme::of(parent);
    auto* card = new AppCard(AppCardVariant::Elevated, parent);
    card->setObjectName(QStringLiteral("antivirusCard"));
    auto* content = new QWidget(card);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* number = adminPlainLabel(QString::number(count), content, "antivirusCount");
    theme.text().headlineLarge.withColor(spec.color).applyTo(number);
    QLabel* label = adminPlainLabel(QString::fromUtf8(spec.label), content, "antivirusLabel");
    theme.text().bodyMedium.applyTo(label);
    // The count and its label stay together in the middle of a tall card.
    column->addStretch(1);
    column->addWidget(number, 0, Qt::AlignHCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    card->setChild(content);
    return card;
}

struct ScanBanner {
    QString text;
    AppIconGlyph glyph;
    QColor color;
};

// Picks text, glyph and colour for a scan status, ignoring case: "clean" and "CLEAN" look the
// same. A status not listed here is shown in its original spelling with a neutral colour, so a new
// one from the service still appears.
ScanBanner scanBannerOf(const QString& status, const AppTheme& theme)
{
    const QString upper = status.toUpper();
    if (upper == u"CLEAN")
        return { QStringLiteral("Sain"), AppIconGlyph::Verified, QColor(0x2E7D32) };
    if (upper == u"INFECTED")
        return { QStringLiteral("Infecte"), AppIconGlyph::WarningAmber, theme.colors().error };
    if (upper == u"SCANNING")
        return { QStringLiteral("Scan en cours"), AppIconGlyph::HourglassTop, QColor(0x1565C0) };
    if (upper == u"PENDING")
        return { QStringLiteral("En attente"), AppIconGlyph::Schedule, QColor(0xEF6C00) };
    if (upper == u"FAILED")
        return { QStringLiteral("Echec"), AppIconGlyph::ShieldQuestion, QColor(0x757575) };
    return { status, AppIconGlyph::ShieldQuestion, theme.colors().outline };
}

// The dialog's body and buttons, following one details holder.
class QuarantineDetailsView : public QWidget {
public:
    // Starts with an empty column; nothing is drawn until buildActions() or a state change calls
    // render(). The load is started from outside, through cubit().
    explicit QuarantineDetailsView(AdminAntivirusDatasource& remote, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_cubit(std::make_unique<QuarantineDetailsCubit>(remote))
    {
        setObjectName(QStringLiteral("quarantineDetails"));
        setFixedWidth(480);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(8);
        connect(m_cubit.get(), &StateHolderBase::stateChanged, this, [this] { render(); });
    }
    // This body runs before the members and child widgets are destroyed, so the cubit is closed
    // while everything render() touches still exists.
    ~QuarantineDetailsView() override { m_cubit->close(); }

    QuarantineDetailsCubit& cubit() const { return *m_cubit; }

    // Creates the three buttons without a parent and hands them to the dialog that asked for them.
    // The view keeps plain pointers to them, because render() switches their visibility and
    // enabled state. The closing render() brings the new buttons in line with the current state.
    QList<QWidget*> buildActions(AppDialog* dialog)
    {
        m_dialog = dialog;
        m_close = new AppButton(QStringLiteral("Fermer"), AppButtonVariant::Text);
        m_close->setObjectName(QStringLiteral("quarantineClose"));
        // Ends the dialog with false, which tells the caller that nothing was changed.
        connect(m_close, &AppButton::clicked, dialog, [dialog] { dialog->done(false); });
        m_release = new AppButton(QStringLiteral("Liberer"), AppButtonVariant::Secondary);
        m_release->setObjectName(QStringLiteral("quarantineRelease"));
        m_release->setLeadingIcon(AppIconGlyph::Lock);
        connect(m_release, &AppButton::clicked, this, [this] { fireAndForget(release(), QStringLiteral("libération")); });
        m_rescan = new AppButton(QStringLiteral("Re-scanner"), AppButtonVariant::Primary);
        m_rescan->setObjectName(QStringLiteral("quarantineRescan"));
        m_rescan->setLeadingIcon(AppIconGlyph::Refresh);
        connect(m_rescan, &AppButton::clicked, this, [this] { fireAndForget(rescan(), QStringLiteral("re-scan")); });
        render();
        return { m_close, m_release, m_rescan };
    }

    // Rebuilds the body from the current state: an error title, a progress ring, or the banner
    // with its rows. The buttons are not rebuilt but adjusted, since they belong to the dialog's
    // action area.
    void render()
    {
        clearCollaborationLayout(m_column);
        const QuarantineDetailsState& state = m_cubit->state();
        const auto* loaded = std::get_if<QuarantineDetailsLoaded>(&state);
        // The state may change before buildActions() has run. m_rescan is the last of the three
        // buttons to be assigned, so once it is set the other two are set as well.
        if (m_rescan) {
            // While an action is running all three buttons are disabled, so a second re-scan or
            // release cannot be started from here, nor the dialog left through "Fermer".
            const bool busy = loaded && loaded->busy;
            m_close->setEnabled(!busy);
            m_rescan->setVisible(loaded);
            m_rescan->setEnabled(!busy);
            // Releasing makes sense only for an item in quarantine, and a quarantinedAt date is
            // what marks one.
            m_release->setVisible(loaded && loaded->details.quarantinedAt);
            m_release->setEnabled(!busy);
        }
        const AppTheme theme = AppTheme::of(this);
        if (const auto* error = std::get_if<QuarantineDetailsError>(&state)) {
            auto* icon = new QLabel(this);
            icon->setPixmap(AppIcon::icon(AppIconGlyph::ErrorOutline, 48, theme.colors().error).pixmap(48, 48));
            m_column->addWidget(icon, 0, Qt::AlignHCenter);
            QLabel* title = adminPlainLabel(adminFailureTitle(this, error->failure), this, "quarantineError");
            title->setAlignment(Qt::AlignCenter);
            title->setWordWrap(true);
            m_column->addWidget(title);
            return;
        }
        // What is left besides error and loaded is shown as waiting, including the initial state
        // before load() has begun.
        if (!loaded) {
            m_column->addWidget(new ProgressRing(32, this), 0, Qt::AlignCenter);
            return;
        }
        m_column->addWidget(banner(loaded->details.status, theme));
        addRows(loaded->details);
    }

private:
    QWidget* banner(const QString& status, const AppTheme& theme)
    {
        const ScanBanner look = scanBannerOf(status, theme);
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("quarantineBanner"));
        // The background is the status colour at 12 % opacity. HexArgb writes the alpha first, as
        // #AARRGGBB, which style sheets understand; the plain name() used for the border would
        // drop it.
        QColor tint = look.color;
        tint.setAlphaF(0.12);
        // Selecting by object name limits the border and background to this frame; without it the
        // labels inside would inherit them.
        frame->setStyleSheet(QStringLiteral("QFrame#quarantineBanner { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                 .arg(tint.name(QColor::HexArgb), look.color.name()));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(12, 8, 12, 8);
        auto* icon = new QLabel(frame);
        icon->setPixmap(AppIcon::icon(look.glyph, 20, look.color).pixmap(20, 20));
        row->addWidget(icon);
        QLabel* text = adminPlainLabel(look.text, frame, "quarantineBannerText");
        theme.text().bodyMedium.withWeight(QFont::DemiBold).withColor(look.color).applyTo(text);
        text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        row->addWidget(text, 1);
        return frame;
    }

    // Adds one line of label and value. The fixed label width of 130 lines the values up in a
    // column across rows, and the default top alignment keeps a label beside the first line of a
    // value that wraps.
    void addRow(const QString& label, QWidget* value, Qt::Alignment labelAlignment = Qt::AlignTop)
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* name = adminPlainLabel(label, this);
        name->setFixedWidth(130);
        name->setProperty("detailLabel", label);
        row->addWidget(name, 0, labelAlignment);
        row->addWidget(value, 1);
        m_column->addLayout(row);
    }

    QLabel* valueLabel(const QString& text)
    {
        QLabel* value = adminPlainLabel(text, this, "quarantineValue");
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        return value;
    }

    // Adds the rows in reading order. Item ID and attempt count are there for each item; an
    // optional detail without a value gets no row, so the dialog shows no blank entries.
    void addRows(const ScanDetails& details)
    {
        auto* idHost = new QWidget(this);
        auto* idRow = new QHBoxLayout(idHost);
        idRow->setContentsMargins(0, 0, 0, 0);
        QLabel* id = valueLabel(details.itemId);
        QFont mono(QStringLiteral("monospace"));
        // The style hint lets Qt pick another fixed-width font where no family called "monospace"
        // is installed.
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        id->setFont(mono);
        id->setWordWrap(false);
        idRow->addWidget(id, 1);
        AppIconButton* copy = AppButton::iconButton(AppIconGlyph::Copy, QStringLiteral("Copier"), idHost);
        copy->setObjectName(QStringLiteral("quarantineCopyId"));
        copy->setButtonSize(28);
        // The lambda holds its own copy of the id. The details belong to the cubit's state, which
        // may have been replaced by the time of the click.
        connect(copy, &QAbstractButton::clicked, this,
            [text = details.itemId] { QApplication::clipboard()->setText(text); });
        idRow->addWidget(copy);
        addRow(QStringLiteral("Item ID"), idHost, Qt::AlignVCenter);
        if (details.dlpStatus)
            addRow(QStringLiteral("DLP"), valueLabel(*details.dlpStatus));
        // An empty threat name is treated like a missing one, so no "Menace" row appears without a
        // threat to name.
        if (details.threatName && !details.threatName->isEmpty()) {
            QLabel* threat = valueLabel(*details.threatName);
            QFont bold = threat->font();
            bold.setWeight(QFont::DemiBold);
            threat->setFont(bold);
            addRow(QStringLiteral("Menace"), threat);
        }
        if (details.scannerName) {
            // The version only follows a scanner name: "engine" with version "1.2" reads "engine
            // v1.2", and a version without a name is not shown.
            const QString version = details.scannerVersion ? QStringLiteral(" v") + *details.scannerVersion : QString();
            addRow(QStringLiteral("Scanner"), valueLabel(*details.scannerName + version));
        }
        if (details.signatureDatabaseVersion)
            addRow(QStringLiteral("Base signatures"), valueLabel(*details.signatureDatabaseVersion));
        addRow(QStringLiteral("Tentatives"), valueLabel(QString::number(details.attemptCount)));
        if (details.completedAt)
            addRow(QStringLiteral("Scan termine"), valueLabel(adminLocalDateTime(*details.completedAt)));
        if (details.quarantinedAt)
            addRow(QStringLiteral("Mis en quarantaine"), valueLabel(adminLocalDateTime(*details.quarantinedAt)));
    }

    // Runs the re-scan on the cubit and passes the outcome to finish(). The view can be destroyed
    // during the wait, so self is checked before any member is used again.
    QCoro::Task<> rescan()
    {
        QPointer<QuarantineDetailsView> self(this);
        const std::optional<Failure> failure = co_await m_cubit->rescan();
        if (!self)
            co_return;
        finish(failure, QStringLiteral("Echec rescan: "));
    }

    QCoro::Task<> release()
    {
        QPointer<QuarantineDetailsView> self(this);
        const std::optional<Failure> failure = co_await m_cubit->release();
        if (!self)
            co_return;
        finish(failure, QStringLiteral("Echec release: "));
    }

    // Success closes the dialog without a word; a refusal leaves it open on the details.
    void finish(const std::optional<Failure>& failure, const QString& prefix)
    {
        // No failure means success. The dialog then ends with true, which makes openDetails()
        // reload the metrics; m_dialog is a QPointer because the dialog may already be gone.
        if (!failure) {
            if (m_dialog)
                m_dialog->done(true);
            return;
        }
        showAdminFailureSnackbar(this, prefix, *failure);
    }

    std::unique_ptr<QuarantineDetailsCubit> m_cubit;
    QVBoxLayout* m_column = nullptr;
    QPointer<AppDialog> m_dialog;
    AppButton* m_close = nullptr;
    AppButton* m_release = nullptr;
    AppButton* m_rescan = nullptr;
};

// The order here is the order of the cards on the page. arrangeCards() puts exactly five in its
// wide row, so a change in the number of entries has to be matched there.
const AntivirusCardSpec kAntivirusCards[] = {
    { "En attente", QColor(0xEF6C00), &AntivirusMetrics::pending },
    { "En cours", QColor(0x1565C0), &AntivirusMetrics::scanning },
    { "Sains", QColor(0x2E7D32), &AntivirusMetrics::clean },
    { "Infectes", QColor(0xC62828), &AntivirusMetrics::infected },
    { "Échec", QColor(0x757575), &AntivirusMetrics::failed },
};

} // namespace

// Opens the dialog, starts the load without waiting for it, and suspends until the dialog ends.
// The user therefore sees the progress ring at once, and a failed load appears inside the dialog
// instead of ending this coroutine.
QCoro::Task<std::optional<bool>> QuarantineDetailsDialog::show(
    QWidget* context, AdminAntivirusDatasource& remote, QString itemId)
{
    auto* view = new QuarantineDetailsView(remote);
    AppDialog* dialog = AppDialog::open(context, QStringLiteral("Details du scan"), view,
        [view](AppDialog* opened) { return view->buildActions(opened); }, AppDialogVariant::Standard,
        AppIconGlyph::Shield);
    dialog->setObjectName(QStringLiteral("quarantineDialog"));
    // Its action buttons show only once the details are in: until then the keyboard
    // stays in the dialog on "Fermer", not on the page behind it.
    if (QWidget* focused = QApplication::focusWidget(); !focused || !dialog->isAncestorOf(focused)) {
        // The button is found by the object name set in buildActions(). If no such child exists,
        // the focus stays where it is.
        if (auto* close = dialog->findChild<AppButton*>(QStringLiteral("quarantineClose")))
            close->setFocus(Qt::OtherFocusReason);
    }
    fireAndForget(view->cubit().load(itemId), QStringLiteral("détails du scan"));
    const std::optional<QVariant> result = co_await AppDialog::resultOf(dialog);
    // An empty result is passed on as nullopt and not turned into false, so the caller can tell an
    // outside close from "Fermer".
    if (!result)
        co_return std::nullopt;
    co_return result->toBool();
}

// Builds the three layers of the body (loading, error, loaded) once; render() later only switches
// between them and refills their changing parts. The datasource is kept as a reference for later
// dialogs, so it must outlive the page.
AdminAntivirusPage::AdminAntivirusPage(AdminAntivirusDatasource& remote, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_remote(remote)
    , m_metrics(std::make_unique<AntivirusMetricsCubit>(remote))
{
    setObjectName(QStringLiteral("adminAntivirusPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(adminTopBar(this, QStringLiteral("Antivirus — Admin"), onBack,
        [this] { fireAndForget(m_metrics->load(), QStringLiteral("métriques antivirus")); }));

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(36, m_loading), 1, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("antivirusError"));
    // The error layer gets an empty layout now, because render() clears and fills it through
    // layout() and would otherwise meet a null pointer.
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_errorHost);

    m_loaded = new QWidget(bodyHost);
    auto* column = new QVBoxLayout(m_loaded);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    column->addLayout(m_grid, 1);
    auto* divider = new QFrame(m_loaded);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(this).colors().outlineVariant.name()));
    column->addWidget(divider);
    auto* inspectRow = new QHBoxLayout;
    m_itemField = new AppTextField(AppTextFieldVariant::Text, m_loaded);
    m_itemField->setObjectName(QStringLiteral("antivirusItemField"));
    m_itemField->setLabel(QStringLiteral("Item ID"));
    m_itemField->setHint(QStringLiteral("UUID de l'item a inspecter"));
    connect(m_itemField, &AppTextField::submitted, this, [this] { inspect(); });
    inspectRow->addWidget(m_itemField, 1);
    auto* inspectButton = new AppButton(QStringLiteral("Inspecter"), AppButtonVariant::Primary, m_loaded);
    inspectButton->setObjectName(QStringLiteral("antivirusInspect"));
    inspectButton->setLeadingIcon(AppIconGlyph::Search);
    connect(inspectButton, &AppButton::clicked, this, [this] { inspect(); });
    inspectRow->addWidget(inspectButton, 0, Qt::AlignVCenter);
    column->addLayout(inspectRow);
    m_body->addWidget(m_loaded);
    root->addWidget(bodyHost, 1);

    // Connecting before the load makes sure that no state change is missed. The direct render()
    // shows the initial state, for which no signal arrives.
    connect(m_metrics.get(), &StateHolderBase::stateChanged, this, &AdminAntivirusPage::render);
    render();
    fireAndForget(m_metrics->load(), QStringLiteral("métriques antivirus"));
}

AdminAntivirusPage::~AdminAntivirusPage()
{
    m_metrics->close();
}

// Brings the visible layer in line with the metrics state. A retry or a refresh goes through
// load() again and ends up here by way of stateChanged.
void AdminAntivirusPage::render()
{
    const AntivirusMetricsState& state = m_metrics->state();
    if (const auto* error = std::get_if<AntivirusMetricsError>(&state)) {
        clearCollaborationLayout(m_errorHost->layout());
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_metrics->load(), QStringLiteral("métriques antivirus")); });
        m_errorHost->layout()->addWidget(view);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    const auto* loaded = std::get_if<AntivirusMetricsLoaded>(&state);
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // Deleting a widget also takes it out of its layout, so the grid is empty before the new cards
    // are made.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const AntivirusCardSpec& spec : kAntivirusCards) {
        m_cards.append(antivirusCard(m_loaded, spec, loaded->metrics.*spec.count));
    }
    // 0 matches neither possible column count. Without this reset arrangeCards() would return
    // early when the width has not changed, and the new cards would never enter the grid.
    m_columns = 0;
    arrangeCards();
    m_body->setCurrentWidget(m_loaded);
}

// Places the cards in rows of five or two. The width of the whole window counts, not that of the
// page, and a window of exactly 700 still gets two columns.
void AdminAntivirusPage::arrangeCards()
{
    const int columns = window()->width() > kWideWindow ? 5 : 2;
    if (columns == m_columns || m_cards.isEmpty())
        return;
    m_columns = columns;
    for (QWidget* card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    // Division gives the row and remainder the column: with two columns the card at index 3 goes
    // to row 1, column 1, and the last, at index 4, to row 2, column 0.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
}

void AdminAntivirusPage::resizeEvent(QResizeEvent* event)
{
    // arrangeCards() returns at once while the column count stays the same, so dragging the window
    // edge moves the cards only when the threshold is crossed.
    QWidget::resizeEvent(event);
    arrangeCards();
}

// Spaces around a pasted id are cut off, and a field with nothing else in it opens no dialog.
void AdminAntivirusPage::inspect()
{
    const QString itemId = m_itemField->text().trimmed();
    if (itemId.isEmpty())
        return;
    fireAndForget(openDetails(itemId), QStringLiteral("détails du scan"));
}

// Shows the dialog and reloads the metrics after a successful re-scan or release, since either can
// change the counts. The id is taken by value because the coroutine outlives the caller's string.
QCoro::Task<> AdminAntivirusPage::openDetails(QString itemId)
{
    QPointer<AdminAntivirusPage> self(this);
    QCoro::Task<std::optional<bool>> showing = QuarantineDetailsDialog::show(this, m_remote, itemId);
    const std::optional<bool> changed = co_await std::move(showing);
    // An empty optional also differs from true, so this one test covers both "Fermer" and a close
    // from outside. The page is checked first, as m_metrics is gone along with it.
    if (!self || changed != true)
        co_return;
    QCoro::Task<> metrics = m_metrics->load();
    co_await std::move(metrics);
}

} // namespace korvane

#include "moc_admin_antivirus_page.cpp"
