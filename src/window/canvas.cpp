#include "window/canvas.h"

#include "window/session.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <array>
#include <vector>

namespace disctrace {

namespace {

QColor toQColor(Rgb c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

int toPixels(int twips) { return twips / Canvas::twipsPerPixel; }

int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// An outline drawn inside the square, so a thick border never spills onto
// the neighbouring cells.
void drawInsideOutline(QPainter& painter, const QRect& square, const QColor& colour, int width)
{
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2.0;
    painter.drawRect(QRectF(square).adjusted(inset, inset, -inset, -inset));
}

} // namespace

Canvas::Canvas(Session& session, QWidget* parent) : QWidget(parent), session_(session)
{
    setMouseTracking(true); // mousexy follows the pointer with no button held
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base); // the window background colour
}

QRect Canvas::shapeRect(int left, int top) const
{
    const int side = toPixels(session_.tracer.grid.cellSize);
    return QRect(toPixels(left), toPixels(top), side, side);
}

QRect Canvas::cellRect(int index) const
{
    const CellGrid& grid = session_.tracer.grid;
    return shapeRect(grid.gridLeft + grid.cellSize * (index % grid.gridCols),
                     grid.gridTop + grid.cellSize * (index / grid.gridCols));
}

void Canvas::cellChanged(int index) { update(cellRect(index)); }

void Canvas::ringShapeChanged(int shape, int oldLeft, int oldTop)
{
    const RingShape s = session_.tracer.disc.shape(shape);
    update(shapeRect(oldLeft, oldTop));
    update(shapeRect(s.left, s.top));
}

void Canvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintCells(painter, event->rect());
    paintRings(painter, event->rect());
}

void Canvas::paintCells(QPainter& painter, const QRect& dirty)
{
    const CellGrid& grid = session_.tracer.grid;
    const QColor border = palette().color(QPalette::Text);
    for (int i = 0; i < CellGrid::cellCount; ++i) {
        const QRect square = cellRect(i);
        if (!square.intersects(dirty))
            continue;
        painter.fillRect(square, toQColor(grid.colour(i)));
        drawInsideOutline(painter, square, border, grid.borderWidth(i));
    }
}

void Canvas::paintRings(QPainter& painter, const QRect& dirty)
{
    const std::array<RingShape, Disc::shapeCount> shapes = session_.tracer.disc.shapes();
    std::vector<const RingShape*> shown;
    for (const RingShape& s : shapes)
        if (s.visible && shapeRect(s.left, s.top).intersects(dirty))
            shown.push_back(&s);
    std::sort(shown.begin(), shown.end(),
              [](const RingShape* a, const RingShape* b) { return a->stacking < b->stacking; });
    for (const RingShape* s : shown)
        drawInsideOutline(painter, shapeRect(s->left, s->top), toQColor(s->border), s->borderWidth);
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position() * twipsPerPixel;
    session_.mouseDown(buttonCode(event->button()), p.x(), p.y());
    emit pointerHandled();
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held Qt grabs the mouse for this widget, so moves
    // keep coming also from outside it.
    const QPointF p = event->position() * twipsPerPixel;
    session_.mouseMove(p.x(), p.y());
    emit pointerHandled();
}

void Canvas::mouseReleaseEvent(QMouseEvent*) { session_.mouseUp(); }

} // namespace disctrace
