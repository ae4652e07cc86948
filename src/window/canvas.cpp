#include "window/canvas.h"

#include "picture/indexpicture.h"
#include "picture/picture.h"
#include "session/session.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace disctrace {

namespace {

// What the canvas shows: the model, read only.
const Tracer& shown(const Session& session) { return session.tracer(); }

} // namespace

Canvas::Canvas(Session& session, double scale, QWidget* parent) : QWidget(parent), session_(session), pointer_(session), scale_(scale)
{
    setMouseTracking(true); // the pointer's cell shows with no button held
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base); // the window background colour
    autosaveTimer_.setSingleShot(true);
    connect(&autosaveTimer_, &QTimer::timeout, this, [this] { session_.completeAutosave(); });
}

void Canvas::scheduleAutosave()
{
    if (session_.autosavePending() && !autosaveTimer_.isActive())
        autosaveTimer_.start(int(session_.autosaveDueInMs()));
}

QRect Canvas::onScreen(const QRect& fullSize) const
{
    if (scale_ == 1)
        return fullSize;
    const QRectF scaled(QPointF(fullSize.topLeft()) * scale_, QSizeF(fullSize.size()) * scale_);
    return scaled.toAlignedRect();
}

const CellGrid& Canvas::shownGrid() const { return frame_ ? frame_->grid : shown(session_).grid(); }

// A frame's disc may be of another radius than the model's, and its margin
// places the cells.
const Disc& Canvas::shownDisc() const { return frame_ ? frame_->disc : shown(session_).disc(); }

QRect Canvas::ringCellRect(Cell at) const
{
    return onScreen(PixelGeometry(shownGrid(), shownDisc()).ringCellRect(at));
}

QRect Canvas::cellRect(int index) const { return onScreen(PixelGeometry(shownGrid(), shownDisc()).cellRect(index)); }

void Canvas::cellChanged(int index) { update(cellRect(index)); }

void Canvas::sizeChanged() { update(); }

void Canvas::ringCellChanged(int ringCell, Cell oldPlace)
{
    update(ringCellRect(oldPlace));
    update(ringCellRect(shown(session_).disc().ringCell(ringCell).at));
}

void Canvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRect dirty = event->rect();
    if (scale_ != 1) {
        painter.scale(scale_, scale_);
        dirty = painter.transform().inverted().mapRect(QRectF(dirty)).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    const CellGrid& grid = shownGrid();
    const Disc& disc = shownDisc();
    paintModel(painter, grid, disc, dirty, palette().color(QPalette::Text), PixelGeometry(grid, disc));
}

QImage Canvas::picture() const
{
    return renderIndexPicture(shownGrid(), shownDisc()).toImage(pictureColours());
}

void Canvas::showFrame(std::optional<RunFrame> frame)
{
    frame_ = std::move(frame);
    update();
}

PictureColours Canvas::pictureColours() const
{
    return {palette().color(QPalette::Base), palette().color(QPalette::Text)};
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = toTwips(event->position());
    pointer_.mousePress(event->button(), p.x(), p.y());
    emit pointerHandled();
    scheduleAutosave();
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held Qt grabs the mouse for this widget, so moves
    // keep coming also from outside it.
    const QPointF p = toTwips(event->position());
    pointer_.mouseMove(p.x(), p.y());
    emit pointerHandled();
    scheduleAutosave();
}

void Canvas::mouseReleaseEvent(QMouseEvent*)
{
    // The stroke's last cells go on the screen before its autosave, which
    // waits for the disk.
    if (session_.autosavePending())
        repaint();
    pointer_.mouseRelease();
}

} // namespace disctrace
