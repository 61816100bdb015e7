/*
 * Draws the common frame of the security sections: a header with badge, titles and an optional
 * trailing widget, a divider, then a replaceable body. The constructor builds the fixed parts and
 * keeps the header and column layouts, to which setTrailing() and setBody() append. Both detach
 * the previous widget before adding the new one, so there is at most one of each and a section can
 * rebuild its body on every state change.
 */
#include "features/security/presentation/security_section_card.h"

#include "design_system/controls/divider.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The section's icon at 16 pixels on a 32-pixel rounded square of the primary container.
class SectionBadge : public QWidget {
public:
    SectionBadge(AppIconGlyph glyph, QWidget* parent)
        : QWidget(parent)
        , m_glyph(glyph)
    {
        // The icon rectangle in paintEvent() depends on this size: (32 - 16) / 2 leaves 8 pixels
        // on each side.
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint, so a repaint after a theme change uses the new colours.
        const ColorScheme colors = AppTheme::of(this).colors();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primaryContainer);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        AppIcon::paint(painter, m_glyph, QRectF(8, 8, 16, 16), colors.onPrimaryContainer);
    }

private:
    AppIconGlyph m_glyph;
};

// Out of the card at once, deleted later: a press on the old widget may still be running.
void retire(QWidget* widget)
{
    widget->hide();
    // Leaving the parent also takes the widget out of its layout and out of findChildren(), so
    // SessionsSection::rows() no longer sees the rows of a replaced list.
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace

SecuritySectionCard::SecuritySectionCard(
    AppIconGlyph icon, const QString& title, const QString& subtitle, QWidget* parent)
    : AppCard(AppCardVariant::Outlined, parent)
{
    // The divider must run from edge to edge, so the header sets its own margins instead.
    setPadding(0);
    auto* inner = new QWidget(this);
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* header = new QWidget(inner);
    header->setObjectName(QStringLiteral("sectionHeader"));
    m_header = new QHBoxLayout(header);
    m_header->setContentsMargins(20, 16, 16, 16);
    m_header->setSpacing(14);
    m_header->addWidget(new SectionBadge(icon, header), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* titleLabel = TextLabel::paragraph(title, header);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    TextStyleBinding::bind(titleLabel, [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); });
    QLabel* subtitleLabel = TextLabel::paragraph(subtitle, TextLevel::bodySmall, TextTone::muted, header);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitleLabel);
    // The stretch gives the titles the spare width and keeps the trailing widget at the far end.
    m_header->addLayout(titles, 1);

    m_column->addWidget(header);
    m_column->addWidget(new Divider(inner));
    setChild(inner);
}

void SecuritySectionCard::setTrailing(QWidget* trailing)
{
    // Without this test, passing the current widget again would retire it and then put it back in
    // the header, only for it to be deleted later.
    if (m_trailing == trailing)
        return;
    if (m_trailing)
        retire(m_trailing);
    m_trailing = trailing;
    if (trailing)
        m_header->addWidget(trailing, 0, Qt::AlignVCenter);
}

// Expects a newly built widget each time, as SessionsSection::renderBody() gives it. Null leaves
// just the header and divider.
void SecuritySectionCard::setBody(QWidget* body)
{
    if (m_body)
        retire(m_body);
    m_body = body;
    if (body)
        m_column->addWidget(body);
}

} // namespace korvane

#include "moc_security_section_card.cpp"
