#pragma once

#include "features/collaboration/domain/activity_entry.h"

#include <QWidget>

class QLabel;

namespace korvane {

class CollaborationAvatar;
class UnreadDot;

// One activity entry: its kind's glyph, the summary (semi-bold while unread) and the
// time; on the activity page, a dot while unread that marks it read.
class ActivityRow : public QWidget {
    Q_OBJECT
public:
    ActivityRow(const ActivityEntry& entry, bool offersMarkRead, QWidget* parent = nullptr);

    void setEntry(const ActivityEntry& entry);

Q_SIGNALS:
    void markReadRequested(const QString& id);

private:
    ActivityEntry m_entry;
    bool m_offersMarkRead;
    CollaborationAvatar* m_avatar;
    QLabel* m_summary;
    QLabel* m_time;
    UnreadDot* m_dot = nullptr;
};

} // namespace korvane
