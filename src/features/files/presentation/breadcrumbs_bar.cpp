#include "features/files/presentation/breadcrumbs_bar.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QtMath>

namespace korvane {

namespace {

constexpr int kCrumbHeight = 28;
constexpr int kChevronSize = 16;

// One crumb: the folder's name as plain text, elided when long.
class BreadcrumbCrumb : public QAbstractButton {
public:
    BreadcrumbCrumb(const QString& name, bool last, QWidget* parent)
        : QAbstractButton(parent)
        , m_last(last)
    {
        setText(name);
        setAccessibleName(name);
        setToolTip(name);
        setEnabled(!last);
        setCursor(last ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFocusPolicy(last ? Qt::NoFocus : Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        // Rounded up: an advance rounded down elides the name it was measured for.
        const QFontMetricsF metrics(labelFont());
        const int textWidth = qCeil(metrics.horizontalAdvance(text())) + 1;
        return QSize(qMin(BreadcrumbsBar::kMaxCrumbWidth, textWidth + 12), kCrumbHeight);
    }

private:
    QFont labelFont() const
    {
        QFont font = AppTheme::of(this).text().bodyMedium.font;
        font.setWeight(m_last ? QFont::DemiBold : QFont::Normal);
        return font;
    }

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_last && (underMouse() || hasFocus())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurface, 0.06));
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        painter.setFont(labelFont());
        painter.setPen(m_last ? scheme.onSurface : scheme.onSurfaceVariant);
        const QRect area = rect().adjusted(6, 0, -6, 0);
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
    }

    bool m_last;
};

class BreadcrumbChevron : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(kChevronSize, kCrumbHeight); }

private:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        AppIcon::paint(painter, AppIconGlyph::ChevronRight,
            QRectF(0, (height() - kChevronSize) / 2.0, kChevronSize, kChevronSize),
            AppTheme::of(this).colors().onSurfaceVariant);
    }
};

} // namespace

BreadcrumbsBar::BreadcrumbsBar(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("breadcrumbsBar"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QWidget(this);
    m_row->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    setWidget(m_row);
    viewport()->setAutoFillBackground(false);
}

QSize BreadcrumbsBar::sizeHint() const
{
    return QSize(QScrollArea::sizeHint().width(), kCrumbHeight);
}

QSize BreadcrumbsBar::minimumSizeHint() const
{
    return QSize(0, kCrumbHeight);
}

void BreadcrumbsBar::setCrumbs(const QList<Breadcrumb>& crumbs)
{
    if (crumbs == m_crumbs)
        return;
    m_crumbs = crumbs;
    rebuild();
}

void BreadcrumbsBar::rebuild()
{
    while (QLayoutItem* entry = m_layout->takeAt(0)) {
        // Deleted later: the crumb whose press started this rebuild is still in its
        // handler. Unnamed and hidden meanwhile, so nothing finds or shows it.
        if (QWidget* widget = entry->widget()) {
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        delete entry;
    }
    for (qsizetype i = 0; i < m_crumbs.size(); ++i) {
        if (i > 0)
            m_layout->addWidget(new BreadcrumbChevron(m_row));
        const bool last = i == m_crumbs.size() - 1;
        auto* crumb = new BreadcrumbCrumb(m_crumbs.at(i).name, last, m_row);
        crumb->setObjectName(QStringLiteral("crumb%1").arg(i));
        if (last)
            crumb->setAccessibleDescription(QStringLiteral("Dossier courant"));
        const int index = int(i);
        connect(crumb, &QAbstractButton::clicked, this, [this, index] { Q_EMIT crumbTapped(index); });
        m_layout->addWidget(crumb);
    }
    m_layout->addStretch(1);
    // The open folder stays in view when the path is longer than the bar.
    QTimer::singleShot(0, this, [this] { horizontalScrollBar()->setValue(horizontalScrollBar()->maximum()); });
}

} // namespace korvane

#include "moc_breadcrumbs_bar.cpp"
