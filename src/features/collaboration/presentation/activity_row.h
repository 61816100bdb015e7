#pragma once

#include "features/collaboration/domain/activity_entry.h"
#include "features/collaboration/presentation/collaboration_icons.h"

#include <QWidget>

class QLabel;

namespace korvane {

class CollaborationAvatar;
class LineClampLabel;
class UnreadDot;

// One activity entry: its kind's glyph, the summary (semi-bold while unread) and the
// time; on the activity page, a dot while unread that marks it read. Without that dot it
// is a row of an item's details: its own glyphs, the summary on two lines at most.
class ActivityRow : public QWidget {
    Q_OBJECT
public:
    ActivityRow(const ActivityEntry& entry, bool offersMarkRead, QWidget* parent = nullptr);

    void setEntry(const ActivityEntry& entry);

Q_SIGNALS:
    void markReadRequested(const QString& id);

private:
    CollaborationGlyph glyphOf(const QString& type) const;

    ActivityEntry m_entry;
    bool m_offersMarkRead;
    CollaborationAvatar* m_avatar;
    QLabel* m_summary;
    LineClampLabel* m_clampedSummary = nullptr;
    QLabel* m_time;
    UnreadDot* m_dot = nullptr;
};

} // namespace korvane
