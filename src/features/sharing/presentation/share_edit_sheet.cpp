/*
 * Edits a share's expiry, download ban and note in an overlay, with a second overlay holding a
 * calendar for the date. ShareEditSheet::show() opens the sheet and awaits its end; until then the
 * edits live in the controls and in m_expiresAt, and result() gathers them. Dates pass through
 * ShareExpiryRange twice: at() sets the calendar's bounds, and expiryOf() turns the picked day
 * back into an instant. Both overlays end through finish(), with no value for a cancel and a
 * QVariant for an accepted choice.
 */
#include "features/sharing/presentation/share_edit_sheet.h"

#include "core/common/file_name_bytes.h"
#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_switch.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/presentation/share_texts.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace korvane {

// Works in local days, since the user picks from a local calendar. With now at 10 May 15:00 local
// and no current expiry, the first day is 11 May, the initial one 17 May, and the last lies 3650
// days after 10 May.
ShareExpiryRange ShareExpiryRange::at(const QDateTime& now, const std::optional<QDateTime>& current)
{
    const QDateTime local = now.toLocalTime();
    const QDate first = QDateTime(local.date(), QTime(0, 0)).addSecs(24 * 3600).date();
    QDate initial = local.addDays(7).date();
    // The current expiry is the starting day only if it can still be picked; one that falls today
    // or earlier gives way to the day a week ahead.
    if (current && current->toLocalTime().date() >= first)
        initial = current->toLocalTime().date();
    return { first, initial, local.addDays(3650).date() };
}

QDateTime ShareExpiryRange::expiryOf(const QDate& day)
{
    // A QDateTime built without a zone is in local time, so 31 May becomes 31 May 23:59:59 on the
    // user's clock, not in UTC.
    return QDateTime(day, QTime(23, 59, 59));
}

// The share is copied, but the clock is kept by reference for pickExpiry(), so it must outlive the
// sheet.
ShareEditSheet::ShareEditSheet(const Share& share, const Clock& clock, QWidget* context)
    : ShareOverlay(context)
    , m_share(share)
    , m_clock(clock)
    , m_expiresAt(share.expiresAt)
{
    setObjectName(QStringLiteral("shareEditSheet"));
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 16, 0, 0);
    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    auto* title = new TextLabel(QStringLiteral("Paramètres du partage"), TextLevel::titleMedium, TextTone::standard, body);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    auto* principal = new TextLabel(displayName(share.principalName()), TextLevel::bodySmall, TextTone::muted, body);
    principal->setObjectName(QStringLiteral("editPrincipal"));
    column->addWidget(principal);

    auto* tile = new ShareExpiryTile(body);
    tile->setObjectName(QStringLiteral("expiryTile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(48);
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(12, 8, 12, 8);
    tileRow->setSpacing(10);
    tileRow->addWidget(new IconLabel(AppIconGlyph::Event, 18, colors.onSurfaceVariant, tile));
    m_expiryText = new TextLabel(QString(), TextLevel::bodyMedium, TextTone::standard, tile);
    m_expiryText->setObjectName(QStringLiteral("expiryText"));
    tileRow->addWidget(m_expiryText, 1);
    tileRow->addWidget(new IconLabel(AppIconGlyph::Schedule, 18, colors.onSurfaceVariant, tile));
    connect(tile, &QPushButton::clicked, this, &ShareEditSheet::pickExpiry);
    column->addWidget(tile);

    auto* banRow = new QHBoxLayout;
    banRow->setSpacing(10);
    banRow->addWidget(new IconLabel(AppIconGlyph::Download, 18, colors.onSurfaceVariant, body));
    banRow->addWidget(TextLabel::paragraph(QStringLiteral("Interdire le téléchargement et la copie"),
                          TextLevel::bodyMedium, TextTone::standard, body),
        1);
    m_downloadBan = new AppSwitch(body);
    m_downloadBan->setObjectName(QStringLiteral("downloadBanSwitch"));
    // The wording sits in a separate label, so the switch carries it too for screen readers.
    m_downloadBan->setAccessibleName(QStringLiteral("Interdire le téléchargement et la copie"));
    m_downloadBan->setChecked(share.disableDownload);
    banRow->addWidget(m_downloadBan);
    column->addLayout(banRow);

    m_note = new AppTextField(AppTextFieldVariant::Multiline, body);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setLabel(QStringLiteral("Note (optionnelle)"));
    m_note->setHint(QStringLiteral("Message joint au partage"));
    // A share without a note and one with an empty note look the same here; result() goes back to
    // m_share to know whether there was anything to clear.
    m_note->setText(share.note.value_or(QString()));
    column->addWidget(m_note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Secondary, body);
    cancel->setObjectName(QStringLiteral("editCancel"));
    auto* save = new AppButton(QStringLiteral("Enregistrer"), AppButtonVariant::Primary, body);
    save->setObjectName(QStringLiteral("editSave"));
    save->setLeadingIcon(AppIconGlyph::Check);
    cancel->setFullWidth(true);
    save->setFullWidth(true);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(save, 1);
    column->addLayout(buttons);
    connect(cancel, &QAbstractButton::clicked, this, [this] { finish(std::nullopt); });
    // Only the presence of an answer counts: show() then reads the values from result(), not from
    // this QVariant.
    connect(save, &QAbstractButton::clicked, this, [this] { finish(QVariant(true)); });
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // The body was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // cardSize() reads m_body without a null check, so it must be set before the sheet is first
    // sized.
    m_body = body;
    refreshExpiry();
}

// The width stays between 280 and kMaxWidth: a window 400 px wide gives 368, one of 1000 gives
// 440. The height follows the content at that width, plus 16 for the layout's top margin, up to
// the window's height less 48; beyond that the body scrolls. In a very low window that cap does
// not drop under 200.
QSize ShareEditSheet::cardSize(const QSize& window) const
{
    const int width = std::clamp(window.width() - 32, 280, kMaxWidth);
    const int wanted = (m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height()) + 16;
    return { width, std::min(std::max(window.height() - 48, 200), wanted) };
}

void ShareEditSheet::refreshExpiry()
{
    m_expiryText->setText(m_expiresAt ? QStringLiteral("Expire le ") + share_texts::expiryDate(*m_expiresAt)
                                      : QStringLiteral("Aucune expiration"));
}

void ShareEditSheet::setExpiry(const QDate& day)
{
    m_expiresAt = ShareExpiryRange::expiryOf(day);
    refreshExpiry();
}

// The range is worked out at each click, from the time at that moment and the expiry as edited so
// far, so reopening the calendar starts on the day picked before.
void ShareEditSheet::pickExpiry()
{
    const ShareExpiryRange range = ShareExpiryRange::at(m_clock.nowUtc(), m_expiresAt);
    // The picker answers later, when the sheet may already be destroyed; the guarded pointer then
    // turns null and the day is dropped.
    QPointer<ShareEditSheet> self(this);
    fireAndForget(ShareDatePicker::pick(this, range), QStringLiteral("date d'expiration"), this,
        [self](std::optional<QDate> day) {
            if (self && day)
                self->setExpiry(*day);
        });
}

// Returns the expiry and the ban as they stand, changed or not. The note is trimmed first, so one
// made only of spaces counts as empty.
ShareEditResult ShareEditSheet::result() const
{
    ShareEditResult result { m_expiresAt, m_downloadBan->isChecked(), std::nullopt };
    const QString note = m_note->text().trimmed();
    // Three outcomes: text in the field is returned as the note; a field emptied on a share that
    // had a note asks to clear it; a field empty from the start returns none, so the caller leaves
    // the note alone.
    if (!note.isEmpty())
        result.note = note;
    else if (m_share.note && !m_share.note->isEmpty())
        result.note = QString(QLatin1String(""));
    return result;
}

// The share is taken by value so that the coroutine holds its own copy; the clock is a reference
// and must live until the sheet is gone.
QCoro::Task<std::optional<ShareEditResult>> ShareEditSheet::show(QWidget* context, Share share, const Clock& clock)
{
    auto* sheet = new ShareEditSheet(share, clock, context);
    // The result is read from the controls inside the finished handler, so nothing touches the
    // sheet after the await. Shared ownership keeps the slot alive for both the handler and the
    // coroutine.
    auto kept = std::make_shared<std::optional<ShareEditResult>>();
    connect(sheet, &ShareOverlay::finished, sheet, [sheet, kept](std::optional<QVariant> answer) {
        if (answer)
            *kept = sheet->result();
    });
    sheet->open();
    QCoro::Task<std::optional<QVariant>> waiting = ShareOverlay::resultOf(sheet);
    const std::optional<QVariant> answer = co_await std::move(waiting);
    Q_UNUSED(answer);
    co_return *kept;
}

ShareDatePicker::ShareDatePicker(const ShareExpiryRange& range, QWidget* context)
    : ShareOverlay(context)
    , m_calendar(new QCalendarWidget(card()))
{
    setObjectName(QStringLiteral("shareDatePicker"));
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(12, 12, 12, 12);
    m_calendar->setObjectName(QStringLiteral("expiryCalendar"));
    // Days outside the bounds cannot be picked, and QCalendarWidget also holds its selection
    // within them: an initial day past the last one shows as the last.
    m_calendar->setMinimumDate(range.first);
    m_calendar->setMaximumDate(range.last);
    m_calendar->setSelectedDate(range.initial);
    m_calendar->setGridVisible(false);
    m_calendar->setLocale(QLocale(QLocale::French, QLocale::France));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    const ColorScheme colors = AppTheme::of(this).colors();
    m_calendar->setStyleSheet(QStringLiteral("#qt_calendar_navigationbar { background: %1; border-radius: 8px; }"
                                             " #qt_calendar_navigationbar QToolButton { color: %2; font-weight: 600; }")
                                  .arg(colors.surfaceContainerHigh.name(), colors.onSurface.name()));
    m_calendar->setMinimumSize(340, 260);
    column->addWidget(m_calendar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text, card());
    auto* ok = new AppButton(QStringLiteral("OK"), AppButtonVariant::Primary, card());
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(cancel, &QAbstractButton::clicked, this, [this] { finish(std::nullopt); });
    connect(ok, &QAbstractButton::clicked, this, [this] { finish(QVariant(m_calendar->selectedDate())); });
    // A single click only moves the selection, which OK then returns. A double click or Enter on a
    // day answers at once with that day.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) { finish(QVariant(day)); });
}

// A window of 360 by 640 gives a card of 328 by 380: the width gives way to the window while the
// height keeps its preferred value.
QSize ShareDatePicker::cardSize(const QSize& window) const
{
    return { std::min(400, window.width() - 32), std::min(380, window.height() - 32) };
}

// Cancelling gives no answer and so no day; otherwise the QVariant holds the QDate passed to
// finish() and is unpacked here.
QCoro::Task<std::optional<QDate>> ShareDatePicker::pick(QWidget* context, ShareExpiryRange range)
{
    auto* picker = new ShareDatePicker(range, context);
    picker->open();
    QCoro::Task<std::optional<QVariant>> waiting = ShareOverlay::resultOf(picker);
    const std::optional<QVariant> answer = co_await std::move(waiting);
    if (!answer)
        co_return std::nullopt;
    co_return answer->toDate();
}

} // namespace korvane

#include "moc_share_edit_sheet.cpp"
