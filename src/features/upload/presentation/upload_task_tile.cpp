/*
 * Builds the row of one upload: a status icon, an elided name and subtitle, a bar while uploading,
 * and the buttons its status allows. The whole tile is made in the constructor from one copy of
 * the task, and no method updates it, so a new state needs a new tile. Icon and bar each take
 * their own copy of the progress and switch to an animation when it is still zero. Clicks leave as
 * signals that carry the task id; the tile does not change the task itself.
 */
#include "features/upload/presentation/upload_task_tile.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/upload/presentation/upload_task_texts.h"
#include "l10n/app_l10n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace korvane {

namespace {

// Fully opaque (the leading FF is the alpha) and the same in each theme, unlike the other status
// colours, which come from the colour scheme.
const QColor kCompletedGreen = QColor::fromRgba(0xFF1B873B);
constexpr qreal kRingStroke = 2.4;
constexpr int kBarHeight = 3;

// A one-line label that ends in an ellipsis when its text does not fit.
class ElidingLabel : public QLabel {
public:
    // The ignored width policy and the minimum of 1 let the layout make the label narrower than
    // its text; otherwise a long file name would widen the whole row. Plain text shows a name that
    // contains markup as it is typed.
    ElidingLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
        elide();
    }

    QString fullText() const { return m_full; }

protected:
    // The constructor cuts the text for a width the layout has not set yet; this cuts it again for
    // the real one.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }
    // A new font changes how much text fits without any resize, for example when the text style is
    // bound after construction.
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            elide();
    }

private:
    // Starts from m_full each time, not from text(): a label that was cut and then widened gets
    // its missing letters back. The width is held at 1 or more.
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(1, width()))); }

    QString m_full;
};

// The status icon; while uploading, a ring that shows the progress, or turns without
// value before the first bytes.
class UploadStatusIcon : public QWidget {
public:
    // Status and progress are copied here and stay fixed for the life of the icon.
    UploadStatusIcon(const UploadTask& task, QWidget* parent)
        : QWidget(parent)
        , m_status(task.status)
        , m_progress(task.progress())
    {
        setObjectName(QStringLiteral("taskStatusIcon"));
        setFixedSize(UploadTaskTile::kStatusIconSize, UploadTaskTile::kStatusIconSize);
        // With no progress to draw yet, a child ring fills the icon and does the turning;
        // paintEvent then draws nothing for this status.
        if (m_status == UploadStatus::uploading && m_progress <= 0) {
            auto* ring = new ProgressRing(UploadTaskTile::kStatusIconSize, kRingStroke, this);
            ring->setObjectName(QStringLiteral("taskSpinner"));
            ring->move(0, 0);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Read on each paint, so a repaint is enough to pick up the colours of another theme.
        const ColorScheme colors = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        switch (m_status) {
        case UploadStatus::queued:
            AppIcon::paint(painter, AppIconGlyph::Schedule, box, colors.outline);
            return;
        case UploadStatus::uploading:
            if (m_progress > 0) {
                // The pen is centred on the outline, so half of its width falls outside the
                // ellipse. Insetting by the full stroke, 22 - 2 × 2.4 = 17.2 across, keeps the
                // ring from being clipped at the edge.
                const QRectF ring = box.adjusted(kRingStroke, kRingStroke, -kRingStroke, -kRingStroke);
                QColor track = colors.primary;
                track.setAlphaF(0.18);
                painter.setPen(QPen(track, kRingStroke));
                painter.drawEllipse(ring);
                painter.setPen(QPen(colors.primary, kRingStroke, Qt::SolidLine, Qt::FlatCap));
                // Qt counts arc angles in sixteenths of a degree, anticlockwise from three
                // o'clock. So 90 * 16 starts at the top and the minus sign runs clockwise: a
                // progress of 0.25 spans -1440, a quarter turn.
                painter.drawArc(ring, 90 * 16, -int(m_progress * 360 * 16));
            }
            return;
        case UploadStatus::paused:
            AppIcon::paint(painter, AppIconGlyph::PauseCircle, box, colors.primary);
            return;
        case UploadStatus::completed:
            AppIcon::paint(painter, AppIconGlyph::CheckCircle, box, kCompletedGreen);
            return;
        case UploadStatus::failed:
            AppIcon::paint(painter, AppIconGlyph::ErrorOutline, box, colors.error);
            return;
        case UploadStatus::canceled:
            AppIcon::paint(painter, AppIconGlyph::CancelOutline, box, colors.outline);
            return;
        }
    }

private:
    UploadStatus m_status;
    double m_progress;
};

// The thin bar under the name of an uploading task; a sliding segment before the first
// bytes.
class UploadProgressBar : public QWidget {
public:
    UploadProgressBar(double progress, QWidget* parent)
        : QWidget(parent)
        , m_progress(progress)
    {
        setObjectName(QStringLiteral("taskProgressBar"));
        setFixedHeight(kBarHeight);
        // m_slide is created just for a task without progress, and the other methods take a
        // non-null m_slide to mean that the sliding segment is wanted.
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
    // The animation loops without end, so it runs only between show and hide; a hidden bar causes
    // no timer work or repaints.
    void showEvent(QShowEvent*) override
    {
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
            // The clamp keeps the filled part within the bar if the progress falls outside 0 to 1.
            painter.fillRect(QRectF(0, 0, width() * std::clamp(m_progress, 0.0, 1.0), height()), primary);
            return;
        }
        const qreal at = m_slide->currentValue().toReal();
        const qreal segment = width() * 0.3;
        // The segment starts just outside the left edge and ends just outside the right one, so
        // the jump back at the loop is not seen. For a width of 100 it is 30 wide and its left
        // side goes from -30 through 35 at half time to 100.
        painter.fillRect(QRectF(at * (width() + segment) - segment, 0, segment, height()), primary);
    }

private:
    double m_progress;
    QVariantAnimation* m_slide = nullptr;
};

// Uses kActionWidth as the button size, the same width that buildActions reserves when a row has
// no button.
AppIconButton* rowAction(AppIconGlyph glyph, const QString& name, const QString& tooltip, QWidget* parent)
{
    auto* button = new AppIconButton(glyph, 18, parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setButtonSize(UploadTaskTile::kActionWidth);
    return button;
}

} // namespace

// The parent should already stand in the widget tree: the catalogue for the subtitle is found by
// walking up from this tile, once, and is French when no ancestor provides a locale.
UploadTaskTile::UploadTaskTile(const UploadTask& task, QWidget* parent)
    : QWidget(parent)
    , m_task(task)
{
    setObjectName(QStringLiteral("uploadTaskTile"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(new UploadStatusIcon(task, this), 0, Qt::AlignVCenter);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto* name = new ElidingLabel(task.fileName, this);
    name->setObjectName(QStringLiteral("taskName"));
    TextStyleBinding::bind(name, [](const AppTheme& t) { return t.text().bodyMedium.withColor(t.colors().onSurface); });
    middle->addWidget(name);
    if (task.status == UploadStatus::uploading)
        middle->addWidget(new UploadProgressBar(task.progress(), this));
    auto* subtitle = new ElidingLabel(uploadTaskSubtitle(task, AppL10n::of(this)), this);
    subtitle->setObjectName(QStringLiteral("taskSubtitle"));
    const bool failed = task.status == UploadStatus::failed;
    // failed is captured by value, so the function given to the binding does not depend on a local
    // of this constructor.
    TextStyleBinding::bind(subtitle, [failed](const AppTheme& t) {
        return t.text().bodySmall.withColor(failed ? t.colors().error : t.colors().onSurfaceVariant);
    });
    middle->addWidget(subtitle);
    row->addLayout(middle, 1);
    row->addWidget(buildActions(), 0, Qt::AlignVCenter);
}

// Reads m_task, which the constructor's initialiser list has set before this call.
QWidget* UploadTaskTile::buildActions()
{
    auto* actions = new QWidget(this);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each click handler keeps its own copy of the id and emits it, so whoever receives the signal
    // can tell which task is meant.
    const QString id = m_task.id;
    switch (m_task.status) {
    case UploadStatus::queued:
    case UploadStatus::uploading: {
        auto* cancel = rowAction(AppIconGlyph::Close, QStringLiteral("taskCancel"), QStringLiteral("Annuler"), actions);
        connect(cancel, &QAbstractButton::clicked, this, [this, id] { Q_EMIT cancelRequested(id); });
        row->addWidget(cancel);
        break;
    }
    // An ended upload that did not complete can be started again or taken off the list; both
    // statuses get the same two buttons.
    case UploadStatus::failed:
    case UploadStatus::canceled: {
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
    case UploadStatus::paused:
    case UploadStatus::completed:
        // Keeps the names aligned with the rows that have a button.
        actions->setFixedWidth(kActionWidth);
        break;
    }
    return actions;
}

} // namespace korvane

#include "moc_upload_task_tile.cpp"
