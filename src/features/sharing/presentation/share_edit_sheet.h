#pragma once

#include "features/sharing/domain/share.h"
#include "features/sharing/presentation/share_overlay.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <optional>

class QCalendarWidget;

namespace korvane {

class AppSwitch;
class AppTextField;
class Clock;
class TextLabel;

// What the settings sheet of a share gives back. An empty note asks to clear the share's
// note; none leaves it alone.
struct ShareEditResult {
    std::optional<QDateTime> expiresAt;
    bool disableDownload = false;
    std::optional<QString> note;

    bool operator==(const ShareEditResult&) const = default;
};

// The days the expiry picker offers, and the one it opens on.
struct ShareExpiryRange {
    QDate first;
    QDate initial;
    QDate last;

    static ShareExpiryRange at(const QDateTime& now, const std::optional<QDateTime>& current);
    // The expiry a picked day stands for: the last second of that local day, so that a
    // link or share set to expire "on the 31st" still opens all through the 31st.
    static QDateTime expiryOf(const QDate& day);
};

// The settings of one share: expiry (set, never removed here), download ban and note.
// It talks to nobody; the caller applies what it returns.
class ShareEditSheet : public ShareOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;

    ShareEditSheet(const Share& share, const Clock& clock, QWidget* context);

    // None when cancelled or dismissed.
    static QCoro::Task<std::optional<ShareEditResult>> show(QWidget* context, Share share, const Clock& clock);

    ShareEditResult result() const;
    // Sets the expiry as the picker would (tests and the picker).
    void setExpiry(const QDate& day);

protected:
    QSize cardSize(const QSize& window) const override;

private:
    void pickExpiry();
    void refreshExpiry();

    Share m_share;
    const Clock& m_clock;
    std::optional<QDateTime> m_expiresAt;
    TextLabel* m_expiryText;
    AppSwitch* m_downloadBan;
    AppTextField* m_note;
    QWidget* m_body = nullptr;
};

// A calendar between two days, over the window; gives the day picked or none.
class ShareDatePicker : public ShareOverlay {
    Q_OBJECT
public:
    ShareDatePicker(const ShareExpiryRange& range, QWidget* context);

    static QCoro::Task<std::optional<QDate>> pick(QWidget* context, ShareExpiryRange range);

protected:
    QSize cardSize(const QSize& window) const override;

private:
    QCalendarWidget* m_calendar;
};

} // namespace korvane
