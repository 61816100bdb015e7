/*
 * Builds one line of the sessions list from a session, the revocation under way and the current
 * time. Two static helpers derive the icon and the activity text, and the constructor lays them
 * out around the optional chip, expiry and revoke control. A row does not update itself:
 * SessionsSection builds new ones for each state. It only signals a click and leaves the
 * confirmation and the request to the section.
 */
#include "features/security/presentation/session_row.h"

#include "core/common/clock.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/security/application/relative_instant_fr.h"
#include "features/security/presentation/account_glyph.h"
#include "features/security/presentation/security_status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The comparison is case-sensitive, so callers pass lower-case needles and lower-cased text.
bool containsAny(const QString& text, std::initializer_list<QLatin1String> needles)
{
    for (const QLatin1String& needle : needles) {
        if (text.contains(needle))
            return true;
    }
    return false;
}

} // namespace

AppIconGlyph SessionRow::deviceGlyph(const ActiveSession& session)
{
    // Either field may be missing and counts as empty. The space stops the end of the device name
    // and the start of the user agent from forming a word together.
    const QString hay
        = (session.device.value_or(QString()) + QLatin1Char(' ') + session.userAgent.value_or(QString())).toLower();
    // The order of the tests decides: Chrome on an Android phone names both "android" and "chrome"
    // and must get the phone, not the globe.
    if (containsAny(hay, { QLatin1String("android"), QLatin1String("iphone"), QLatin1String("mobile") }))
        return AppIconGlyph::Smartphone;
    if (containsAny(hay, { QLatin1String("ipad"), QLatin1String("tablet") }))
        return AppIconGlyph::Tablet;
    // "edg" matches both "Edge" and the shorter "Edg/" found in user agents. With no match at all,
    // or no information, the computer is the fallback.
    if (containsAny(
            hay, { QLatin1String("chrome"), QLatin1String("firefox"), QLatin1String("safari"), QLatin1String("edg") }))
        return AppIconGlyph::Globe;
    return AppIconGlyph::Computer;
}

// The last activity wins over the opening time, which is shown only when the former is unknown.
// The separator appears only between parts that exist: an address without any time gives just the
// "IP" part.
QString SessionRow::activityLine(const ActiveSession& session, const QDateTime& now)
{
    QStringList parts;
    if (session.ipAddress)
        parts << QStringLiteral("IP ") + *session.ipAddress;
    if (session.lastSeenAt)
        parts << QStringLiteral("Vue ") + formatRelativeInstantFr(*session.lastSeenAt, now);
    else if (session.issuedAt)
        parts << QStringLiteral("Ouverte ") + formatRelativeInstantFr(*session.issuedAt, now);
    return parts.join(QStringLiteral("  •  "));
}

SessionRow::SessionRow(const ActiveSession& session, Revocation revocation, const Clock& clock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sessionRow"));
    // Read once, so the activity and expiry of the row are relative to the same instant.
    const QDateTime now = clock.nowUtc();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 12, 12);
    row->setSpacing(14);
    auto* icon = new AccountGlyph(
        deviceGlyph(session), 24, [](const ColorScheme& c) { return c.onSurfaceVariant; }, this);
    icon->setObjectName(QStringLiteral("sessionDeviceIcon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto* label = new ElidedNameLabel(session.displayDevice(), this, ElidedNameLabel::Tip::none);
    label->setObjectName(QStringLiteral("sessionLabel"));
    TextStyleBinding::bind(label, [](const AppTheme& theme) { return theme.text().bodyLarge.withWeight(600); });
    // The chip follows the label rather than the row's far end; the label gives way first.
    titleLine->addWidget(label);
    if (session.current) {
        auto* chip = new SecurityStatusChip(
            QStringLiteral("Cet appareil"), SecurityStatusTone::accent, AppIconGlyph::None, this);
        chip->setObjectName(QStringLiteral("currentSessionChip"));
        titleLine->addWidget(chip, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    const QString activity = activityLine(session, now);
    // An empty label would still take up a line, so none is created.
    if (!activity.isEmpty()) {
        QLabel* meta = TextLabel::paragraph(activity, TextLevel::bodySmall, TextTone::muted, this);
        meta->setObjectName(QStringLiteral("sessionActivity"));
        meta->setWordWrap(false);
        column->addWidget(meta);
    }
    if (session.expiresAt) {
        QLabel* expiry
            = TextLabel::paragraph(QStringLiteral("Expire ") + formatRelativeInstantFr(*session.expiresAt, now),
                TextLevel::bodySmall, TextTone::muted, this);
        expiry->setObjectName(QStringLiteral("sessionExpiry"));
        column->addWidget(expiry);
    }
    row->addLayout(column, 1);

    // The spinner takes the button's place, and the early return leaves this row with nothing to
    // click while its own revocation runs.
    if (revocation == Revocation::ThisSession) {
        auto* spinner = new ProgressRing(20, this);
        spinner->setObjectName(QStringLiteral("sessionRevokeSpinner"));
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        row->addSpacing(8);
        return;
    }
    AppIconButton* revoke = AppButton::iconButton(AppIconGlyph::Logout, QStringLiteral("Révoquer cette session"), this);
    revoke->setObjectName(QStringLiteral("sessionRevokeButton"));
    revoke->setIconColor(AppTheme::of(this).colors().error);
    // ThisSession has returned above, so this disables the button only while another session is
    // being revoked.
    revoke->setEnabled(revocation == Revocation::None);
    // The signal carries no session: SessionsSection binds the right one when it connects the row.
    connect(revoke, &QAbstractButton::clicked, this, &SessionRow::revokeRequested);
    row->addWidget(revoke, 0, Qt::AlignVCenter);
}

} // namespace korvane

#include "moc_session_row.cpp"
