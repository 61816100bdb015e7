/*
 * Lays out one activity entry in one of two forms, fixed at construction by offersMarkRead, and
 * fills it through setEntry(), which may run again on the same row. m_clampedSummary and m_dot
 * stay null in the form that lacks them, and setEntry() tests them for that. A click on the dot
 * only emits the entry's id; the row looks read once setEntry() brings an entry that is read.
 */
#include "features/collaboration/presentation/activity_row.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/line_clamp_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/collaboration/domain/collaboration_time.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

ActivityRow::ActivityRow(const ActivityEntry& entry, bool offersMarkRead, QWidget* parent)
    : QWidget(parent)
    , m_offersMarkRead(offersMarkRead)
{
    setObjectName(QStringLiteral("activityRow"));
    auto* row = new QHBoxLayout(this);
    // With the dot, the texts start 16 + 40 + 14 = 70 pixels from the left edge; without it, 0 +
    // 32 + 10 = 42.
    row->setContentsMargins(offersMarkRead ? 16 : 0, 10, offersMarkRead ? 16 : 0, 10);
    row->setSpacing(offersMarkRead ? 14 : 10);
    const int avatar = offersMarkRead ? 40 : 32;
    m_avatar = new CollaborationAvatar(glyphOf(entry.type), avatar, this);
    m_avatar->setObjectName(QStringLiteral("activityGlyph"));
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // An item's details keep each summary to two lines; the activity page shows it whole.
    if (offersMarkRead) {
        m_summary = new QLabel(this);
        m_summary->setWordWrap(true);
    } else {
        m_clampedSummary = new LineClampLabel(2, this);
        // Both pointers name one label, so the settings below serve either form; only the text
        // goes through the clamping type.
        m_summary = m_clampedSummary;
    }
    m_summary->setObjectName(QStringLiteral("activitySummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("activityTime"));
    m_time->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(m_time,
        [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
    texts->addWidget(m_summary);
    texts->addWidget(m_time);
    row->addLayout(texts, 1);
    if (offersMarkRead) {
        m_dot = new UnreadDot(this);
        m_dot->setObjectName(QStringLiteral("activityMarkRead"));
        m_dot->setToolTip(QStringLiteral("Marquer lu"));
        m_dot->setAccessibleName(QStringLiteral("Marquer lu"));
        m_dot->setCursor(Qt::PointingHandCursor);
        connect(m_dot, &QAbstractButton::clicked, this, [this] { Q_EMIT markReadRequested(m_entry.id); });
        row->addWidget(m_dot, 0, Qt::AlignVCenter);
    }
    // Comes last, since it writes to the avatar, the labels and the dot made above.
    setEntry(entry);
}

void ActivityRow::setEntry(const ActivityEntry& entry)
{
    m_entry = entry;
    const bool unread = !entry.readByCurrentUser;
    m_avatar->setGlyph(glyphOf(entry.type));
    if (m_clampedSummary)
        m_clampedSummary->setFullText(displayNameWrapping(entry.summary));
    else
        m_summary->setText(displayNameWrapping(entry.summary));
    const bool compact = !m_offersMarkRead;
    // Bound again for each entry because the weight depends on its read state; the flags are
    // captured by value, so the function does not lean on this call's locals.
    TextStyleBinding::bind(m_summary, [unread, compact](const AppTheme& theme) {
        const TextStyle base = compact ? theme.text().bodySmall : theme.text().bodyMedium;
        return base.withWeight(unread ? 600 : 400);
    });
    m_time->setText(collaboration::localDateTime(entry.createdAt));
    if (m_dot)
        m_dot->setVisible(unread);
}

// The activity page's rows take its table of the feed's types; an item's details their
// own, which names the item's own events.
CollaborationGlyph ActivityRow::glyphOf(const QString& type) const
{
    // The same type can differ between the tables: SHARE_REVOKED gives linkOff on the page and
    // block in an item's details.
    return m_offersMarkRead ? activityGlyph(type) : itemActivityGlyph(type);
}

} // namespace korvane

#include "moc_activity_row.cpp"
