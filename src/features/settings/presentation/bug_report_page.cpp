/*
 * Collects a subject, a description and optional steps, and composes them with the diagnostics
 * into one report. Mailing and copying share the same path: validate() first, then
 * composeReport(), so both send out the same content for the same input. The version is read once
 * at construction, whereas the time is asked for again on each preview or report. The diagnostics
 * switch is mirrored in m_attachDiagnostics, which decides whether the preview shows and is handed
 * on to the report.
 */
#include "features/settings/presentation/bug_report_page.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/toast/app_snackbar.h"
#include "features/settings/application/settings_log.h"
#include "features/settings/domain/support_mail.h"

#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <exception>

namespace korvane {

namespace {

// Gives the version without a leading "v", for instance "1.4.2+57". A missing lookup or a standard
// exception gives no value, which the diagnostics receive as such rather than as an empty text.
std::optional<QString> bugReportVersionOf(const InstalledVersionLookup& lookup)
{
    if (!lookup)
        return std::nullopt;
    try {
        const InstalledVersion version = lookup();
        return version.version + QLatin1Char('+') + version.buildNumber;
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "version de l'application illisible :" << error.what();
        return std::nullopt;
    }
}

// The line count matters only for a multiline field; a single-line one keeps its own height.
AppTextField* bugReportField(const QString& key, const QString& label, const QString& hint, bool multiline, int lines)
{
    auto* field = new AppTextField(multiline ? AppTextFieldVariant::Multiline : AppTextFieldVariant::Text);
    field->setObjectName(key);
    field->setLabel(label);
    field->setHint(hint);
    if (multiline) {
        // The minimum height follows the field's font: with a line spacing of 20, four lines give
        // 20 * 4 + 16 = 96. It is a minimum, so the layout may still make the editor taller.
        const int lineHeight = field->fontMetrics().lineSpacing();
        field->editor()->setMinimumHeight(lineHeight * lines + 16);
    }
    return field;
}

} // namespace

// An empty clock is replaced by the system's, so m_now can be called without a test. A caller can
// pass its own clock to get a fixed time in the report.
BugReportPage::BugReportPage(ProductTexts texts, InstalledVersionLookup version, std::function<void()> onBack,
    UrlOpener openUrl, Now now, QWidget* parent)
    : SettingsFrame(QStringLiteral("Signaler un problème"), std::move(onBack), parent)
    , m_texts(std::move(texts))
    , m_openUrl(std::move(openUrl))
    , m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); }))
    , m_version(bugReportVersionOf(version))
{
    setObjectName(QStringLiteral("bugReportPage"));
    column()->addWidget(TextLabel::paragraph(
        QStringLiteral("Décrivez le problème rencontré. Le rapport part par e-mail au support Korvane (%1).")
            .arg(m_texts.supportAddress),
        TextLevel::bodyMedium, TextTone::muted, this));
    m_subject = bugReportField(QStringLiteral("bugSubject"), QStringLiteral("Sujet"),
        QStringLiteral("Ex. : la synchronisation reste bloquée"), false, 1);
    m_description = bugReportField(QStringLiteral("bugDescription"), QStringLiteral("Description"),
        QStringLiteral("Ce qui s'est passé, ce que vous attendiez."), true, 4);
    m_steps = bugReportField(QStringLiteral("bugSteps"), QStringLiteral("Étapes pour reproduire (facultatif)"),
        QStringLiteral("1. Ouvrir…\n2. Cliquer…\n3. Constater…"), true, 3);
    column()->addWidget(m_subject);
    column()->addWidget(m_description);
    column()->addWidget(m_steps);
    // Return in the subject moves on to the description.
    connect(m_subject, &AppTextField::submitted, this, [this] { m_description->editor()->setFocus(); });

    m_attach = new AppListTile(QStringLiteral("Joindre le diagnostic"), AppListTileVariant::WithSwitch);
    m_attach->setObjectName(QStringLiteral("bugDiagToggle"));
    m_attach->setSubtitle(
        QStringLiteral("Version, système et horodatage — aucun contenu de fichier, aucun identifiant."));
    // Has to agree with the initial value of m_attachDiagnostics, since the switch and the flag
    // are set separately and the report reads the flag.
    m_attach->setSwitchValue(true);
    m_preview = new TextLabel(QString(), TextLevel::bodySmall, TextTone::variant);
    m_preview->setObjectName(QStringLiteral("bugDiagPreview"));
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_preview->setContentsMargins(16, 4, 16, 8);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column()->addWidget(settingsCard(QString(), { m_attach, m_preview }, this));
    // The flag is stored before the refresh, because refreshDiagnostics() reads it to show or hide
    // the preview.
    connect(m_attach, &AppListTile::toggled, this, [this](bool on) {
        m_attachDiagnostics = on;
        m_attach->setSwitchValue(on);
        refreshDiagnostics();
    });

    auto* send = new AppButton(QStringLiteral("Envoyer par e-mail"), AppButtonVariant::Primary, this);
    send->setObjectName(QStringLiteral("bugSend"));
    send->setFullWidth(true);
    auto* copy = new AppButton(QStringLiteral("Copier le rapport"), AppButtonVariant::Secondary, this);
    copy->setObjectName(QStringLiteral("bugCopy"));
    copy->setFullWidth(true);
    column()->addWidget(send);
    column()->addWidget(copy);
    column()->addStretch(1);
    connect(send, &QAbstractButton::clicked, this, &BugReportPage::sendByEmail);
    connect(copy, &QAbstractButton::clicked, this, &BugReportPage::copyReport);
    // The preview's time follows every redraw the user causes.
    connect(m_subject, &AppTextField::textChanged, this, &BugReportPage::refreshDiagnostics);
    connect(m_description, &AppTextField::textChanged, this, &BugReportPage::refreshDiagnostics);
    connect(m_steps, &AppTextField::textChanged, this, &BugReportPage::refreshDiagnostics);
    // The preview was created empty, so this first call fills it before the user has typed
    // anything.
    refreshDiagnostics();
}

// The texts are passed on exactly as typed, without trimming.
BugReportFields BugReportPage::fields() const
{
    return BugReportFields { .subject = m_subject->text(),
        .description = m_description->text(),
        .steps = m_steps->text(),
        .attachDiagnostics = m_attachDiagnostics };
}

// Asks the clock on each call, so the time in a sent report can be later than the one last shown
// in the preview.
BugReportDiagnostics BugReportPage::diagnostics() const
{
    return BugReport::currentDiagnostics(m_version, m_now());
}

// The diagnostics are gathered even when the switch is off; the flag inside fields() tells the
// composer about the user's choice.
QString BugReportPage::composeReport() const
{
    return BugReport::compose(fields(), diagnostics());
}

// When the switch is off the old text stays in the hidden label; turning it on again renews the
// text and its time.
void BugReportPage::refreshDiagnostics()
{
    m_preview->setVisible(m_attachDiagnostics);
    if (m_attachDiagnostics)
        m_preview->setText(BugReport::diagnostics(diagnostics()).trimmed());
}

// Both messages are worked out and set before the result is returned, so a user with two wrong
// fields sees both at once. An empty message stands for a valid field, and setting it also
// replaces the message of an earlier attempt. The steps are optional and are not checked.
bool BugReportPage::validate()
{
    const QString subjectError = BugReport::subjectError(m_subject->text());
    const QString descriptionError = BugReport::descriptionError(m_description->text());
    m_subject->setErrorText(subjectError);
    m_description->setErrorText(descriptionError);
    return subjectError.isEmpty() && descriptionError.isEmpty();
}

void BugReportPage::sendByEmail()
{
    if (!validate())
        return;
    // The subject is trimmed for the mail's subject line only; the report in the body is composed
    // from the field as typed. supportMailto() encodes both, so line breaks in the description
    // survive in the address.
    const QUrl address = supportMailto(
        m_texts.supportAddress, BugReport::mailSubjectPrefix + m_subject->text().trimmed(), composeReport());
    if (!m_openUrl(address)) {
        // The message points to the copy button, which needs no mail application.
        AppSnackbar::error(this,
            QStringLiteral("Aucun client e-mail configuré. Utilisez « Copier le rapport » et envoyez-le à %1.")
                .arg(m_texts.supportAddress));
    }
}

// Goes through the same check as sending, so an incomplete report does not replace what the
// clipboard holds.
void BugReportPage::copyReport()
{
    if (!validate())
        return;
    QGuiApplication::clipboard()->setText(composeReport());
    AppSnackbar::success(this, QStringLiteral("Rapport copié dans le presse-papiers."));
}

} // namespace korvane

#include "moc_bug_report_page.cpp"
