/*
 * Draws one task of the transfers panel: a status icon, the name, a bar while the task runs, a
 * subtitle and the buttons its status allows. buildContent makes these parts from m_row under a
 * single child, m_content. setRow then either updates them in place or discards m_content and
 * builds it again. The icon and the bar choose between a gauge and an endless animation when
 * constructed, so they have to be rebuilt when progress leaves zero or returns to it. Button
 * presses leave the tile as signals carrying the task's id.
 */
#include "features/upload/presentation/transfer_task_tile.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace korvane {

namespace {

// Fixed, unlike the other status colours, which come from the theme; the leading FF is full
// opacity.
const QColor kCompletedGreen = QColor::fromRgba(0xFF1B873B);
constexpr qreal kRingStroke = 2.4;
constexpr int kBarHeight = 3;

// A one-line label that ends in an ellipsis when its text does not fit, and takes only the
// width the row leaves it.
ElidedNameLabel* elidingLabel(const QString& text, QWidget* parent)
{
    auto* label = new ElidedNameLabel(text, parent);
    // An explicit minimum replaces the one derived from the label's contents, and Ignored makes
    // the layout disregard its preferred width, so a long name cannot push the buttons out of the
    // row.
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

using Status = TransferRow::Status;

// The status icon; while running, a ring that shows the progress, or turns without
// value before the first bytes.
class TransferStatusIcon : public QWidget {
public:
    // Changes only what paintEvent draws; the spinner is made or omitted in the constructor, so
    // crossing zero takes a new icon.
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

    TransferStatusIcon(const TransferRow& row, QWidget* parent)
        : QWidget(parent)
        , m_status(row.status)
        , m_progress(row.progress)
    {
        setObjectName(QStringLiteral("taskStatusIcon"));
        setFixedSize(TransferTaskTile::kStatusIconSize, TransferTaskTile::kStatusIconSize);
        // At zero the child ring does the drawing and paintEvent leaves the running case empty; at
        // 0.01 there is no child and the arc is painted instead.
        if (m_status == Status::running && m_progress <= 0) {
            auto* ring = new ProgressRing(TransferTaskTile::kStatusIconSize, kRingStroke, this);
            ring->setObjectName(QStringLiteral("taskSpinner"));
            ring->move(0, 0);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Read at each paint, so a repaint after a theme change picks up the new colours.
        const ColorScheme colors = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        switch (m_status) {
        case Status::queued:
            AppIcon::paint(painter, AppIconGlyph::Schedule, box, colors.outline);
            return;
        case Status::running:
            if (m_progress > 0) {
                // The pen is centred on the outline, so half its width falls outside; the inset
                // keeps the stroke from being cut at the widget's edge.
                const QRectF ring = box.adjusted(kRingStroke, kRingStroke, -kRingStroke, -kRingStroke);
                QColor track = colors.primary;
                track.setAlphaF(0.18);
                painter.setPen(QPen(track, kRingStroke));
                painter.drawEllipse(ring);
                painter.setPen(QPen(colors.primary, kRingStroke, Qt::SolidLine, Qt::FlatCap));
                // Qt counts arc angles in sixteenths of a degree, anticlockwise from three
                // o'clock. 90 * 16 starts at the top and the minus sign runs clockwise: progress
                // 0.25 gives -1440, a quarter turn.
                painter.drawArc(ring, 90 * 16, -int(m_progress * 360 * 16));
            }
            return;
        case Status::paused:
            AppIcon::paint(painter, AppIconGlyph::PauseCircle, box, colors.primary);
            return;
        case Status::done:
            AppIcon::paint(painter, AppIconGlyph::CheckCircle, box, kCompletedGreen);
            return;
        case Status::failed:
            AppIcon::paint(painter, AppIconGlyph::ErrorOutline, box, colors.error);
            return;
        case Status::canceled:
            AppIcon::paint(painter, AppIconGlyph::CancelOutline, box, colors.outline);
            return;
        }
    }

private:
    Status m_status;
    double m_progress;
};

// The thin bar under the name of a running task; a sliding segment before the first
// bytes.
class TransferProgressBar : public QWidget {
public:
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

    TransferProgressBar(double progress, QWidget* parent)
        : QWidget(parent)
        , m_progress(progress)
    {
        setObjectName(QStringLiteral("taskProgressBar"));
        setFixedHeight(kBarHeight);
        // The slide exists only in a bar built at zero. paintEvent goes by its presence, not by
        // m_progress, when it chooses between segment and gauge.
        if (progress <= 0) {
            m_slide = new QVariantAnimation(this);
            m_slide->setStartValue(0.0);
            m_slide->setEndValue(1.0);
            m_slide->setDuration(1400);
            m_slide->setLoopCount(-1);
            connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
    }

protected:
    void showEvent(QShowEvent*) override
    {
        // The animation loops without end, so it runs only while the bar is shown; a hidden bar
        // then asks for no repaints.
        if (m_slide)
            m_slide->start();
    }
    void hideEvent(QHideEvent*) override
    {
        if (m_slide)
            m_slide->stop();
    }
    void paintEvent(QPaintEvent*) override
    {
        const QColor primary = AppTheme::of(this).colors().primary;
        QColor track = primary;
        track.setAlphaF(0.18);
        QPainter painter(this);
        painter.fillRect(rect(), track);
        if (!m_slide) {
            painter.fillRect(QRectF(0, 0, width() * std::clamp(m_progress, 0.0, 1.0), height()), primary);
            return;
        }
        const qreal at = m_slide->currentValue().toReal();
        const qreal segment = width() * 0.3;
        // In a bar 200 wide the segment is 60: its left edge goes from -60 through 70 at the
        // midpoint to 200. It is outside the bar at both ends, so the jump back to the start is
        // not seen.
        painter.fillRect(QRectF(at * (width() + segment) - segment, 0, segment, height()), primary);
    }

private:
    double m_progress;
    QVariantAnimation* m_slide = nullptr;
};

AppIconButton* rowAction(AppIconGlyph glyph, const QString& name, const QString& tooltip, QWidget* parent)
{
    auto* button = new AppIconButton(glyph, 18, parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    // The button shows only a glyph, so the tooltip's text also names it for screen readers.
    button->setAccessibleName(tooltip);
    button->setButtonSize(TransferTaskTile::kActionWidth);
    return button;
}

} // namespace

TransferTaskTile::TransferTaskTile(const TransferRow& row, QWidget* parent)
    : QWidget(parent)
    , m_row(row)
{
    setObjectName(QStringLiteral("uploadTaskTile"));
    // This outer layout stays for the tile's whole life; only the m_content inside it is replaced.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildContent();
}

void TransferTaskTile::setRow(const TransferRow& row)
{
    if (row == m_row)
        return;
    // Progress and texts change in place; a new status brings other parts (a bar, other
    // buttons), and the first bytes turn the spinners into gauges.
    const bool sameParts = row.status == m_row.status && (row.progress > 0) == (m_row.progress > 0);
    // Stored before any rebuild, since buildContent and buildActions read m_row. Going from 0.2 to
    // 0.5 keeps the parts, while 0 to 0.1, or running to done, replaces them.
    m_row = row;
    if (!sameParts) {
        // Later, not now: the old buttons may be running the press that led here.
        m_content->hide();
        // Detached at once, so the tile's layout lets go of it before buildContent adds its
        // successor; the deletion itself waits for the event loop.
        m_content->setParent(nullptr);
        m_content->deleteLater();
        buildContent();
        return;
    }
    // The casts rely on buildContent giving these members exactly these types; change both
    // together.
    static_cast<TransferStatusIcon*>(m_statusIcon)->setProgress(row.progress);
    if (m_progressBar)
        static_cast<TransferProgressBar*>(m_progressBar)->setProgress(row.progress);
    static_cast<ElidedNameLabel*>(m_name)->setName(row.fileName);
    static_cast<ElidedNameLabel*>(m_subtitle)->setName(row.subtitle);
}

void TransferTaskTile::buildContent()
{
    const TransferRow& row = m_row;
    m_content = new QWidget(this);
    auto* layout = new QHBoxLayout(m_content);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(12);
    m_statusIcon = new TransferStatusIcon(row, m_content);
    layout->addWidget(m_statusIcon, 0, Qt::AlignVCenter);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    m_name = elidingLabel(row.fileName, m_content);
    m_name->setObjectName(QStringLiteral("taskName"));
    TextStyleBinding::bind(
        m_name, [](const AppTheme& t) { return t.text().bodyMedium.withColor(t.colors().onSurface); });
    middle->addWidget(m_name);
    // Cleared on each build: the previous bar goes away with the old content, and setRow tests
    // this pointer before using it.
    m_progressBar = nullptr;
    if (row.status == Status::running) {
        m_progressBar = new TransferProgressBar(row.progress, m_content);
        middle->addWidget(m_progressBar);
    }
    m_subtitle = elidingLabel(row.subtitle, m_content);
    m_subtitle->setObjectName(QStringLiteral("taskSubtitle"));
    // Copied into the binding as a plain bool; it stays right because a change of status rebuilds
    // the label.
    const bool failed = row.status == Status::failed;
    TextStyleBinding::bind(m_subtitle, [failed](const AppTheme& t) {
        return t.text().bodySmall.withColor(failed ? t.colors().error : t.colors().onSurfaceVariant);
    });
    middle->addWidget(m_subtitle);
    layout->addLayout(middle, 1);
    layout->addWidget(buildActions(m_content), 0, Qt::AlignVCenter);
    // The local variable layout hides the member function of that name, hence the explicit this.
    this->layout()->addWidget(m_content);
}

QWidget* TransferTaskTile::buildActions(QWidget* parent)
{
    auto* actions = new QWidget(parent);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The buttons capture this copy when built and an in-place update leaves them alone, so a tile
    // has to stay with one task.
    const QString id = m_row.id;
    switch (m_row.status) {
    // A waiting or running task can only be cancelled; a failed or canceled one can be retried or
    // removed.
    case Status::queued:
    case Status::running: {
        auto* cancel = rowAction(AppIconGlyph::Close, QStringLiteral("taskCancel"), QStringLiteral("Annuler"), actions);
        connect(cancel, &QAbstractButton::clicked, this, [this, id] { Q_EMIT cancelRequested(id); });
        row->addWidget(cancel);
        break;
    }
    case Status::failed:
    case Status::canceled: {
        auto* retry
            = rowAction(AppIconGlyph::Refresh, QStringLiteral("taskRetry"), QStringLiteral("Réessayer"), actions);
        connect(retry, &QAbstractButton::clicked, this, [this, id] { Q_EMIT retryRequested(id); });
        row->addWidget(retry);
        auto* remove = rowAction(
            AppIconGlyph::Delete, QStringLiteral("taskRemove"), QStringLiteral("Supprimer de la file"), actions);
        connect(remove, &QAbstractButton::clicked, this, [this, id] { Q_EMIT removeRequested(id); });
        row->addWidget(remove);
        break;
    }
    case Status::paused:
    case Status::done:
        // Keeps the names aligned with the rows that have a button.
        actions->setFixedWidth(kActionWidth);
        break;
    }
    return actions;
}

} // namespace korvane

#include "moc_transfer_task_tile.cpp"
