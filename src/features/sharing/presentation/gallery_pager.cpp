#include "features/sharing/presentation/gallery_pager.h"

#include <QApplication>
#include <QList>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace korvane {

GalleryPager::GalleryPager(int count, int start, PageMaker maker, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
    , m_maker(std::move(maker))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("public-gallery-pager"));
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setPosition(value.toReal()); });
    // The pages are made by the first placement, once the owner listens to pageMade.
    m_current = m_count > 0 ? qBound(0, start, m_count - 1) : 0;
    m_position = m_current;
}

bool GalleryPager::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void GalleryPager::slideTo(int index)
{
    if (m_count <= 0)
        return;
    index = qBound(0, index, m_count - 1);
    if (index != m_current) {
        m_current = index;
        Q_EMIT currentChanged(index);
    }
    m_slide->stop();
    if (!isVisible() || qFuzzyCompare(m_position + 1, qreal(index) + 1)) {
        setPosition(index);
        return;
    }
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(qreal(index));
    m_slide->start();
}

void GalleryPager::finishSlide()
{
    if (!isSliding())
        return;
    m_slide->stop();
    setPosition(m_current);
}

void GalleryPager::replacePage(int index, QWidget* page)
{
    QWidget* previous = m_pages.value(index);
    page->setParent(this);
    m_pages.insert(index, page);
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
    placePages();
}

void GalleryPager::setPosition(qreal position)
{
    m_position = m_count > 0 ? std::clamp(position, qreal(0), qreal(m_count - 1)) : 0;
    placePages();
}

void GalleryPager::placePages()
{
    if (m_count <= 0)
        return;
    // Only the one or two pages the strip shows are made; the others are hidden.
    const int first = int(std::floor(m_position));
    const int last = int(std::ceil(m_position));
    QList<int> made;
    for (int index = first; index <= last; ++index) {
        if (!m_pages.contains(index) && m_maker) {
            QWidget* page = m_maker(index);
            page->setParent(this);
            m_pages.insert(index, page);
            made.append(index);
        }
    }
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        QWidget* page = it.value();
        const bool inView = it.key() >= first && it.key() <= last;
        if (inView) {
            page->setGeometry(int(std::lround((it.key() - m_position) * width())), 0, width(), height());
            page->show();
        } else {
            page->hide();
        }
    }
    // Told once the pages are in place: what it starts may replace them at once.
    for (const int index : made)
        Q_EMIT pageMade(index);
}

void GalleryPager::resizeEvent(QResizeEvent*)
{
    placePages();
}

void GalleryPager::hideEvent(QHideEvent*)
{
    // Nothing keeps sliding on a screen that is gone.
    finishSlide();
    m_pressed = false;
    m_dragging = false;
}

void GalleryPager::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press stops a slide where it stands, so the finger takes the strip from there.
    m_slide->stop();
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->position();
    m_pressPosition = m_position;
    event->accept();
}

void GalleryPager::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) || width() <= 0)
        return;
    const qreal dx = event->position().x() - m_pressAt.x();
    if (!m_dragging && std::abs(dx) < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // The strip follows the pointer, never further than the neighbours of the page shown.
    const qreal wanted = m_pressPosition - dx / width();
    setPosition(std::clamp(wanted, qreal(m_current - 1), qreal(m_current + 1)));
}

void GalleryPager::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    m_dragging = false;
    settleDrag();
}

void GalleryPager::settleDrag()
{
    const qreal travel = m_position - m_current;
    int target = m_current;
    if (travel > kSwipeShare)
        target = m_current + 1;
    else if (travel < -kSwipeShare)
        target = m_current - 1;
    slideTo(target);
}

void GalleryPager::wheelEvent(QWheelEvent* event)
{
    const bool pixels = !event->pixelDelta().isNull();
    const QPoint delta = pixels ? event->pixelDelta() : event->angleDelta();
    if (std::abs(delta.x()) <= std::abs(delta.y())) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->phase() == Qt::ScrollBegin)
        m_wheelTravel = 0;
    // One page per swipe: what the touchpad still sends while the strip slides is dropped.
    if (isSliding())
        return;
    m_wheelTravel += delta.x();
    const int needed = pixels ? std::max(1, int(width() * kSwipeShare)) : kSwipeAngle;
    if (std::abs(m_wheelTravel) < needed)
        return;
    // A swipe to the left (negative) brings the next page in from the right.
    const int step = m_wheelTravel < 0 ? 1 : -1;
    m_wheelTravel = 0;
    slideTo(m_current + step);
}

} // namespace korvane

#include "moc_gallery_pager.cpp"
