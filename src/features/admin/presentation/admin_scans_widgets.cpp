/*
 * Small helpers shared by administration pages: a date formatter, a plain text label, failure
 * texts and a title bar. The two failure helpers both go through FailurePresenter with the
 * language found from the context widget, so a title reads the same wherever it appears.
 */
#include "features/admin/presentation/admin_scans_widgets.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "error_views/error_snackbar.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"

#include <QLabel>

namespace korvane {

// An invalid date gives an empty string. For example, 13:05:09 UTC reads 14:05:09 on a machine one
// hour ahead of UTC.
QString adminLocalDateTime(const QDateTime& dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QLabel* adminPlainLabel(const QString& text, QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(parent);
    // Set before the text, because a QLabel otherwise guesses the format and would render a name
    // like <b>x</b> in bold.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

QString adminFailureTitle(const QWidget* context, const Failure& failure)
{
    return FailurePresenter(AppL10n::of(context)).title(failure);
}

void showAdminFailureSnackbar(QWidget* context, const QString& prefix, const Failure& failure)
{
    ErrorPresentation presentation = FailurePresenter(AppL10n::of(context)).present(failure);
    // The prefix is joined as it is, so the caller supplies any separator or space.
    presentation.title.prepend(prefix);
    ErrorSnackbar::show(context, presentation);
}

CollaborationTopBar* adminTopBar(QWidget* parent, const QString& title, const std::function<void()>& onBack,
    const std::function<void()>& onRefresh)
{
    auto* bar = new CollaborationTopBar(title, bool(onBack), parent);
    // The callbacks are captured by copy, so the caller's own objects may go away, and the bar as
    // context ends the connections with it.
    if (onBack)
        QObject::connect(bar, &CollaborationTopBar::backRequested, bar, [onBack] { onBack(); });
    if (onRefresh) {
        AppIconButton* refresh = AppButton::iconButton(AppIconGlyph::Refresh, QStringLiteral("Actualiser"), bar);
        refresh->setObjectName(QStringLiteral("adminRefresh"));
        QObject::connect(refresh, &QAbstractButton::clicked, bar, [onRefresh] { onRefresh(); });
        bar->addAction(refresh);
    }
    return bar;
}

} // namespace korvane
