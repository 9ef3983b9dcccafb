// The tablature view's mouse and wheel: a click on the staff selects the note under it, a
// drag along the ruler marks a stretch of the song and a double click on it is reported; the
// wheel scrolls rows taller than the area, and with Ctrl asks for a zoom step. Apart from the
// view's state (TabView.cpp) and its painting.
#include "TabView.h"

#include "HarpModel.h"
#include "Controls.h"
#include "Notify.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace qorvina::harp {

void TabView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Without Ctrl the wheel scrolls rows that are taller than the area, three a notch.
        if (rowsScroll(tabView.geometry) && event->angleDelta().y() != 0) {
            setRowScroll(tabView.geometry.rowScroll -
                         event->angleDelta().y() * 3 * tabView.geometry.rowStep / 120);
            event->accept();
            return;
        }
        QWidget::wheelEvent(event);
        return;
    }
    // One step per notch (120 eighths of a degree); touchpads send smaller deltas that add up.
    wheelTurn_ += event->angleDelta().y();
    while (wheelTurn_ >= 120) {
        wheelTurn_ -= 120;
        emit zoomRequested(+1);
    }
    while (wheelTurn_ <= -120) {
        wheelTurn_ += 120;
        emit zoomRequested(-1);
    }
    event->accept();
}

void TabView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        if (onRuler(tabView.geometry, p.y())) {
            rulerDrag_ = true;
            dragX0_ = dragX1_ = p.x();
        } else {
            emit leftButtonPressed(p);
        }
    }
    QWidget::mousePressEvent(event);
}

void TabView::mouseMoveEvent(QMouseEvent *event)
{
    if (rulerDrag_) {
        dragX1_ = std::clamp(event->position().toPoint().x(), 0, std::max(0, width() - 1));
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TabView::mouseReleaseEvent(QMouseEvent *event)
{
    if (rulerDrag_ && event->button() == Qt::LeftButton) {
        rulerDrag_ = false;
        dragX1_ = std::clamp(event->position().toPoint().x(), 0, std::max(0, width() - 1));
        update();
        if (std::abs(dragX1_ - dragX0_) >= 3)
            emit rulerDragged(dragX0_, dragX1_, event->modifiers() & Qt::ShiftModifier);
    }
    QWidget::mouseReleaseEvent(event);
}

void TabView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onRuler(tabView.geometry, event->position().toPoint().y())) {
        rulerDrag_ = false;
        emit rulerDoubleClicked();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TabView::selectNoteAt(QPoint point)
{
    const int i = noteAt(tabView, displayNotes, displayNoteCount, song().division, harpOctave,
                         point.x(), point.y());
    if (i < 0) {
        ui::beep();
        return;
    }
    tabView.selectedNote = static_cast<int16_t>(i);
    invalidateNoteStrip();
}

} // namespace qorvina::harp
