/*
 * Collects a subscription's name, address and event types for both creating and editing. The
 * events come from one of two sources: tick boxes once the catalogue has loaded, or a
 * comma-separated field when it can't be had. renderEvents switches between them according to
 * m_loading and m_catalog, and events() makes the same choice when reading, so the two must agree.
 * submit validates and hands back the answer without sending anything itself.
 */
#include "features/admin/presentation/webhook_form_content.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/admin/application/webhooks_cubit.h"
#include "features/admin/presentation/webhooks_widgets.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace korvane {

// The cubit is kept as a plain pointer and has to outlive the form's use of it. The hook is only
// read here to prefill the fields; without one they start empty.
WebhookFormContent::WebhookFormContent(
    WebhooksCubit& cubit, const std::optional<WebhookSubscription>& hook, QWidget* parent)
    : QWidget(parent)
    , m_cubit(&cubit)
{
    setObjectName(QStringLiteral("webhookForm"));
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_name = new AppTextField(AppTextFieldVariant::Text, this);
    m_name->setObjectName(QStringLiteral("webhookFormName"));
    m_name->setLabel(webhooksText(this, "Nom", "Name"));
    // The name is the first thing typed: the dialog opens in it.
    m_name->setAutofocus(true);
    m_url = new AppTextField(AppTextFieldVariant::Text, this);
    m_url->setObjectName(QStringLiteral("webhookFormUrl"));
    m_url->setLabel(webhooksText(this, "URL de destination", "Target URL"));
    m_url->setHint(QStringLiteral("https://..."));
    m_csv = new AppTextField(AppTextFieldVariant::Text, this);
    m_csv->setObjectName(QStringLiteral("webhookFormEventsCsv"));
    m_csv->setLabel(webhooksText(this, "Événements (CSV)", "Events (CSV)"));
    m_csv->setHint(QStringLiteral("v1.file.uploaded,v1.share.granted"));
    if (hook) {
        m_name->setText(hook->name);
        m_url->setText(hook->url);
        // The subscribed events go into both the text field and m_selected, because it isn't known
        // yet which of them will be read. Either way an untouched edit answers the same types.
        m_csv->setText(hook->subscribedEvents.join(u','));
        m_selected = hook->subscribedEvents;
    }
    column->addWidget(m_name);
    column->addWidget(m_url);
    column->addWidget(webhooksLabel(webhooksText(this, "Événements", "Events"), this,
        [](const AppTheme& theme) { return theme.text().titleSmall; }));
    auto* scroll = new QScrollArea(this);
    // Tab goes through the boxes, not to the list around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Room for a dozen event types before the list scrolls.
    scroll->setMinimumHeight(180);
    scroll->setMaximumHeight(320);
    m_events = new QWidget(scroll);
    m_eventColumn = new QVBoxLayout(m_events);
    m_eventColumn->setContentsMargins(0, 0, 0, 0);
    m_eventColumn->setSpacing(2);
    scroll->setWidget(m_events);
    column->addWidget(scroll);
    column->addWidget(m_csv);
    m_missing = webhooksLabel(webhooksText(this, "Nom, URL et au moins un événement sont obligatoires.",
                                  "Name, URL and at least one event are required."),
        this, [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().error); },
        "webhookFormMissing");
    m_missing->setWordWrap(true);
    m_missing->hide();
    column->addWidget(m_missing);
    // Draws the state before the catalogue arrives, so the list isn't blank while the request
    // below runs.
    renderEvents();
    fireAndForget(loadCatalog(), QStringLiteral("catalogue des événements"));
}

// Surrounding blanks are trimmed before the test, so a name of spaces counts as missing. If any of
// the three parts is empty, the notice appears and nothing is answered, which tells the caller to
// keep the form open.
std::optional<WebhookFormAnswer> WebhookFormContent::submit()
{
    WebhookFormAnswer answer { m_name->text().trimmed(), m_url->text().trimmed(), events() };
    if (answer.name.isEmpty() || answer.url.isEmpty() || answer.events.isEmpty()) {
        m_missing->show();
        return std::nullopt;
    }
    return answer;
}

// Until a catalogue has arrived this reads the text field, even while it is hidden during loading.
// An edit submitted that early keeps its prefilled types, and a new subscription comes back empty
// and is refused by submit.
QStringList WebhookFormContent::events() const
{
    if (m_catalog)
        return m_selected;
    QStringList typed;
    // Empty pieces are dropped, so "a, ,b," gives a and b. Repeated types aren't merged.
    for (const QString& piece : m_csv->text().split(u',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            typed.append(trimmed);
    }
    return typed;
}

QCoro::Task<> WebhookFormContent::loadCatalog()
{
    QPointer<WebhookFormContent> self(this);
    const WebhookCatalogResult result = co_await m_cubit->loadEventCatalog();
    // The dialog may be closed before the answer comes; the form is then gone and its members must
    // not be touched.
    if (!self)
        co_return;
    m_loading = false;
    m_catalog = result.options;
    if (m_catalog) {
        // Types of the edited subscription that the catalogue lacks stay visible and ticked.
        for (const QString& event : std::as_const(m_selected)) {
            const bool known = std::any_of(m_catalog->cbegin(), m_catalog->cend(),
                [&event](const WebhookEventOption& option) { return option.event == event; });
            // With A and X subscribed and a catalogue of A and B, the list becomes A, B, X.
            // Without the added row, X would stay in m_selected with no box to untick it. It
            // serves as its own label, so it gets no second line.
            if (!known)
                m_catalog->append(WebhookEventOption { event, event });
        }
    }
    renderEvents();
}

// Rebuilds the list for one of three cases: loading, no catalogue, or a box per event type. The
// text field is visible only in the second, as it is the only input there.
void WebhookFormContent::renderEvents()
{
    clearCollaborationLayout(m_eventColumn);
    m_csv->setVisible(!m_loading && !m_catalog);
    if (m_loading) {
        auto* ring = new ProgressRing(20, m_events);
        ring->setObjectName(QStringLiteral("webhookFormCatalogLoading"));
        m_eventColumn->addWidget(ring, 0, Qt::AlignLeft);
        return;
    }
    if (!m_catalog) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(m_events);
        icon->setPixmap(AppIcon::pixmap(AppIconGlyph::WarningAmber, 18, AppTheme::of(this).colors().error));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = webhooksLabel(
            webhooksText(this, "Catalogue d'événements indisponible — saisissez les types séparés par des virgules.",
                "Event catalog unavailable — enter event types separated by commas."),
            m_events, webhooksMutedSmall, "webhookFormNoCatalog");
        text->setWordWrap(true);
        row->addWidget(text, 1);
        m_eventColumn->addLayout(row);
        return;
    }
    for (const WebhookEventOption& option : std::as_const(*m_catalog)) {
        auto* row = new QWidget(m_events);
        auto* texts = new QVBoxLayout(row);
        texts->setContentsMargins(0, 2, 0, 2);
        texts->setSpacing(0);
        // The label is the box's own text: on the box's line, and a click on it ticks.
        auto* box = new QCheckBox(option.label, row);
        box->setObjectName(QStringLiteral("webhookFormEvent"));
        box->setProperty("event", option.event);
        // Set before the signal is connected, so the initial ticks don't run the handler.
        box->setChecked(m_selected.contains(option.event));
        box->setAccessibleName(option.label);
        TextStyleBinding::bind(box, [](const AppTheme& theme) { return theme.text().bodyMedium; });
        // Keeps m_selected in step with the boxes, since events() reads that list and not the
        // widgets. A newly ticked type goes to the end and is never added twice; unticking removes
        // all its occurrences. The type is captured by value, independent of the catalogue entry.
        connect(box, &QCheckBox::toggled, this, [this, event = option.event](bool on) {
            if (on && !m_selected.contains(event))
                m_selected.append(event);
            else if (!on)
                m_selected.removeAll(event);
        });
        texts->addWidget(box);
        // The technical type gets its own line only when the label says something different.
        if (option.event != option.label) {
            QLabel* type = webhooksLabel(option.event, row, webhooksMutedSmall);
            // Under the label, past the box.
            type->setIndent(box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box));
            texts->addWidget(type);
        }
        m_eventColumn->addWidget(row);
    }
    // The rows keep their height when the list is shorter than its room.
    m_eventColumn->addStretch(1);
}

} // namespace korvane
