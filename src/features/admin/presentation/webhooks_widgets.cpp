/*
 * Builds the small pieces the webhook screens share: bilingual text, local timestamps, labels for
 * outside text and the last row of a paged list. The label helper prepares the text, then binds
 * the style function it is handed; webhooksMutedSmall has the signature such a style needs. The
 * row is settled in its constructor, so a change of the busy state takes a new row.
 */
#include "features/admin/presentation/webhooks_widgets.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "l10n/app_l10n.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvane {

QString webhooksText(const QWidget* context, const char* french, const char* english)
{
    return AppL10n::of(context).isFrench() ? QString::fromUtf8(french) : QString::fromUtf8(english);
}

QString webhookDateText(const QDateTime& dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QLabel* webhooksLabel(
    const QString& text, QWidget* parent, std::function<TextStyle(const AppTheme&)> style, const char* objectName)
{
    // Names, addresses and delivery errors come from the service: none of their direction
    // controls reorders the label.
    auto* label = new QLabel(displayText(text), parent);
    // Qt guesses the format by default, so a name such as "<b>x</b>" would be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(20);
    // Ignored drops the text's width hint, so a long URL cannot widen the layout.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    TextStyleBinding::bind(label, std::move(style));
    return label;
}

TextStyle webhooksMutedSmall(const AppTheme& theme)
{
    return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
}

WebhooksLoadMoreRow::WebhooksLoadMoreRow(bool busy, std::function<void()> loadMore, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("webhooksLoadMore"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch(1);
    if (busy) {
        row->addWidget(new ProgressRing(20, this));
    } else {
        const bool french = AppL10n::of(parent ? parent : this).isFrench();
        auto* button = new AppButton(french ? QStringLiteral("Charger plus") : QStringLiteral("Load more"),
            AppButtonVariant::Text, this);
        button->setObjectName(QStringLiteral("webhooksLoadMoreButton"));
        button->setLeadingIcon(AppIconGlyph::ArrowDropDown);
        // The callback is copied into the connection and must not be empty, since calling an empty
        // std::function throws.
        connect(button, &AppButton::clicked, this, [loadMore] { loadMore(); });
        row->addWidget(button);
        // Stays null in a busy row, so callers of button() must check it.
        m_button = button;
    }
    row->addStretch(1);
}

} // namespace korvane

#include "moc_webhooks_widgets.cpp"
