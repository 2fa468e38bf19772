/*
 * Sorts Qt mouse events by type and hands left-button ones to the program's down, move and up
 * handlers in whole widget pixels. Other events return false before the cast to QMouseEvent.
 */
#include "app/paint_box_drag.h"

#include <QMouseEvent>

#include "program/measure/paint_box_mouse.h"

bool ForwardPaintBoxDrag(Program& program, const QEvent& event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    const QPoint at = mouse.position().toPoint();
    switch (type) {
        case QEvent::MouseButtonPress:
            if (mouse.button() != Qt::LeftButton ||
                mouse.modifiers().testFlag(Qt::ControlModifier)) {
                return false;
            }
            return PaintBoxMouseDown(program, at.x(), at.y());
        case QEvent::MouseMove:
            // A move is caused by no button, so the held ones are asked; press and release name
            // theirs in button().
            return mouse.buttons().testFlag(Qt::LeftButton) &&
                   PaintBoxMouseMove(program, at.x(), at.y());
        default:
            return mouse.button() == Qt::LeftButton && PaintBoxMouseUp(program, at.x(), at.y());
    }
}
