/*
 * Forms the common base of the sync banners: an icon and a line of text that follow the sync
 * status. Each state change runs the given text function, whose result sets both the text and the
 * visibility.
 */
#include "features/sync/presentation/sync_banner.h"

#include "core/common/state_holder.h"
#include "features/sync/application/sync_status_state.h"
#include "features/sync/presentation/error_banner_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace korvane {

namespace {

constexpr int kIconSize = 18;

} // namespace

SyncBanner::SyncBanner(StateHolder<SyncStatusState>& status, AppIconGlyph glyph, TextFor textFor, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_glyph(glyph)
    , m_textFor(textFor)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("syncBannerText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    connect(&m_status, &StateHolderBase::stateChanged, this, &SyncBanner::refresh);
    restyle();
    // This runs before a derived constructor's body. A plain function pointer works at that point,
    // where a virtual call would not reach the derived class.
    refresh();
}

QString SyncBanner::text() const
{
    return m_text->text();
}

void SyncBanner::refresh()
{
    const std::optional<QString> text = m_textFor(m_status.state());
    m_text->setText(text.value_or(QString()));
    // An empty optional hides the strip, and a layout gives no space to a hidden widget.
    setVisible(text.has_value());
}

void SyncBanner::restyle()
{
    styleErrorBannerContent(*this, *m_icon, *m_text, m_glyph, kIconSize);
}

void SyncBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icon and text hold fixed colours, so they are set again here; the background reads the
    // theme at each paint.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SyncBanner::paintEvent(QPaintEvent*)
{
    paintErrorBannerBackground(*this);
}

} // namespace korvane

#include "moc_sync_banner.cpp"
