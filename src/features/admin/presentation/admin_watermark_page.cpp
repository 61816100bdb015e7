/*
 * Shows and edits the settings of a PDF watermark held by a state holder. Its stateChanged signal
 * runs render, which puts one of three pages on top of a stack: a progress ring, an error with
 * retry, or the form. The switch, slider and list send each change to the holder as an edit and
 * are redrawn from its state by showForm, while the typed text stays in its field until save
 * passes it on. Leaving the loaded state discards the form, and the next load builds a new one.
 */
#include "features/admin/presentation/admin_watermark_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/admin/application/watermark_cubit.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace korvane {

namespace {

// Only wire is compared with the settings or written to them, so a label can change freely while a
// wire value cannot.
struct WatermarkPositionEntry {
    const char* label;
    const char* wire;
};
constexpr WatermarkPositionEntry kWatermarkPositions[] = {
    { "Diagonale", "DIAGONAL" },
    { "Centre", "CENTER" },
    { "Mosaique", "TILED" },
};

} // namespace

// m_cubit is built by calling m_deps.makeCubit, so m_deps must stay declared before it in the
// class. The factory has to return a holder, since it is dereferenced at once.
AdminWatermarkPage::AdminWatermarkPage(AdminWatermarkDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_cubit(m_deps.makeCubit())
{
    setObjectName(QStringLiteral("adminWatermarkPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Watermark — Admin"), bool(m_deps.onBack), this);
    bar->setObjectName(QStringLiteral("watermarkTopBar"));
    if (m_deps.onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [this] { m_deps.onBack(); });
    layout->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressRing(32, m_loading), 0, Qt::AlignCenter);
    m_errorHost = new QWidget(bodyHost);
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorHost);
    layout->addWidget(bodyHost, 1);

    // Connected before load starts, so that no change from the load is missed; the direct render
    // call shows the state the holder already has.
    connect(m_cubit.get(), &WatermarkCubit::stateChanged, this, &AdminWatermarkPage::render);
    render();
    fireAndForget(m_cubit->load(), QStringLiteral("watermark"));
}

AdminWatermarkPage::~AdminWatermarkPage()
{
    // Runs while the holder and the widgets still exist: m_cubit is released after this body, and
    // the child widgets later, in the QWidget destructor.
    m_cubit->close();
}

void AdminWatermarkPage::render()
{
    const WatermarkState& state = m_cubit->state();
    if (std::holds_alternative<WatermarkLoaded>(state)) {
        if (!m_form)
            buildForm();
        showForm();
        m_body->setCurrentWidget(m_form);
        return;
    }
    // Dropping the form is what lets the text field be filled again after a reload. deleteLater is
    // needed because this can run inside a signal from one of the form's own controls. Only m_form
    // is reset, so it alone tells whether the other control pointers are usable.
    if (m_form) {
        m_body->removeWidget(m_form);
        m_form->deleteLater();
        m_form = nullptr;
    }
    if (const auto* error = std::get_if<WatermarkError>(&state)) {
        // Deleting a layout item does not delete its widget, so both are deleted here; otherwise
        // old error views would pile up.
        while (QLayoutItem* item = m_errorHost->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_cubit->load(), QStringLiteral("watermark")); });
        m_errorHost->layout()->addWidget(view);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    m_body->setCurrentWidget(m_loading);
}

void AdminWatermarkPage::buildForm()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("watermarkForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 32);
    column->setSpacing(12);

    m_enabled = new AppListTile(QStringLiteral("Watermark active"), AppListTileVariant::WithSwitch, content);
    m_enabled->setObjectName(QStringLiteral("watermarkEnabled"));
    m_enabled->setSubtitle(QStringLiteral("Applique un filigrane sur les previews/downloads PDF"));
    column->addWidget(m_enabled);

    m_text = new AppTextField(AppTextFieldVariant::Text, content);
    m_text->setObjectName(QStringLiteral("watermarkText"));
    m_text->setLabel(QStringLiteral("Texte du filigrane"));
    m_text->setHint(QStringLiteral("CONFIDENTIEL"));
    // Filled once per form: later states never overwrite what the user typed.
    m_text->setText(m_cubit->as<WatermarkLoaded>()->settings.text);
    column->addWidget(m_text);

    m_opacityLine = new QLabel(content);
    m_opacityLine->setObjectName(QStringLiteral("watermarkOpacityLine"));
    column->addWidget(m_opacityLine);
    m_opacity = new QSlider(Qt::Horizontal, content);
    m_opacity->setObjectName(QStringLiteral("watermarkOpacity"));
    // Whole tenths: 1 to 10 stands for an opacity of 0.1 to 1.0, and the valueChanged handler
    // divides by 10.0.
    m_opacity->setRange(1, 10);
    m_opacity->setPageStep(1);
    column->addWidget(m_opacity);

    auto* positionLabel = new QLabel(QStringLiteral("Position"), content);
    column->addWidget(positionLabel);
    m_position = new QComboBox(content);
    m_position->setObjectName(QStringLiteral("watermarkPosition"));
    for (const WatermarkPositionEntry& entry : kWatermarkPositions)
        m_position->addItem(QString::fromUtf8(entry.label), QString::fromLatin1(entry.wire));
    column->addWidget(m_position, 0, Qt::AlignLeft);

    m_save = new AppButton(QStringLiteral("Sauvegarder"), AppButtonVariant::Primary, content);
    m_save->setObjectName(QStringLiteral("watermarkSave"));
    m_save->setLeadingIcon(AppIconGlyph::Check);
    column->addWidget(m_save, 0, Qt::AlignLeft);
    column->addStretch(1);
    scroll->setWidget(content);

    // This handler and the next two start from the settings now in the holder and change one
    // field, so earlier edits are kept. The null check covers a form that outlives the loaded
    // state until deleteLater takes effect.
    connect(m_enabled, &AppListTile::toggled, this, [this](bool on) {
        if (const auto* loaded = m_cubit->as<WatermarkLoaded>())
            m_cubit->edit(loaded->settings.withEnabled(on));
    });
    connect(m_opacity, &QSlider::valueChanged, this, [this](int tenths) {
        if (const auto* loaded = m_cubit->as<WatermarkLoaded>())
            m_cubit->edit(loaded->settings.withOpacity(tenths / 10.0));
    });
    // activated fires for a user's choice and not for setCurrentIndex, so showForm can select an
    // entry without causing an edit.
    connect(m_position, &QComboBox::activated, this, [this](int index) {
        const QString wire = m_position->itemData(index).toString();
        const auto* loaded = m_cubit->as<WatermarkLoaded>();
        if (loaded && !wire.isEmpty())
            m_cubit->edit(loaded->settings.withPosition(wire));
    });
    connect(m_save, &AppButton::clicked, this, [this] { fireAndForget(save(), QStringLiteral("watermark save")); });

    m_form = scroll;
    m_body->addWidget(m_form);
}

void AdminWatermarkPage::showForm()
{
    const WatermarkLoaded& loaded = *m_cubit->as<WatermarkLoaded>();
    m_enabled->setSwitchValue(loaded.settings.enabled);
    // The line shows the stored value exactly; the slider starts at 0.1.
    m_opacityLine->setText(
        QStringLiteral("Opacite : %1 %").arg(qRound(loaded.settings.opacity * 100)));
    {
        // Without the blocker, setValue would emit valueChanged and write the rounded value back.
        // A stored 0.25 reads 25 % in the line, but lround(2.5) puts the slider at 3, which would
        // turn the setting into 0.3 with no user action.
        const QSignalBlocker blocker(m_opacity);
        m_opacity->setValue(std::max(1, int(std::lround(loaded.settings.opacity * 10))));
    }
    // A position the list does not know shows no entry and is sent back unchanged.
    m_position->setCurrentIndex(m_position->findData(loaded.settings.position));
    m_save->setLoading(loaded.saving);
    m_save->setEnabled(!loaded.saving);
}

// Reads the text before suspending, because the page may be destroyed during the wait; self is
// checked before this is used again. An empty result means the save succeeded.
QCoro::Task<> AdminWatermarkPage::save()
{
    QPointer<AdminWatermarkPage> self(this);
    const QString text = m_text->text();
    const std::optional<Failure> failure = co_await m_cubit->save(text);
    if (!self)
        co_return;
    if (failure)
        showErrorSnackbar(this, *failure);
    else
        AppSnackbar::info(this, QStringLiteral("Paramètres du filigrane enregistrés"));
}

} // namespace korvane

#include "moc_admin_watermark_page.cpp"
