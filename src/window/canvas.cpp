#include "window/canvas.h"

#include "picture/indexpicture.h"
#include "picture/overview.h"
#include "picture/picture.h"
#include "session/session.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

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
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {horizontal_, vertical_}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus); // the keys stay the window's
        connect(bar, &QScrollBar::valueChanged, this,
                [this] { setPan(QPoint(horizontal_->value(), vertical_->value())); });
    }
}

double Canvas::drawingSide() const
{
    const GridSize size = shownGrid().size();
    const int margin = shownDisc().marginCells();
    return std::max(canvasSidePixels, (std::max(size.width, size.height) + 2 * margin) * canvasCellPixels(size, margin));
}

double Canvas::shownZoom() const { return fitted_ ? canvasSidePixels / drawingSide() : zoom_; }

double Canvas::fullCellPixels() const
{
    return canvasCellPixels(shownGrid().size(), shownDisc().marginCells()) * scale_;
}

double Canvas::cellPixels() const { return fullCellPixels() * shownZoom(); }

void Canvas::zoomIn(std::optional<QPointF> anchor)
{
    // About a quarter larger a step; from a pixel a cell on, a whole number
    // of them.
    const double now = cellPixels();
    const double next = now < 1 ? std::min(1.0, now * 1.25)
                                : std::min<double>(maxCellPixels, std::max(std::floor(now) + 1, std::round(now * 1.25)));
    if (next > now)
        setZoom(next / fullCellPixels(), anchor);
}

void Canvas::zoomOut(std::optional<QPointF> anchor)
{
    const double now = cellPixels();
    const double next = now <= 1 ? now / 1.25 : std::min(std::ceil(now) - 1, std::round(now / 1.25));
    if (next <= fullCellPixels() * canvasSidePixels / drawingSide())
        fit();
    else
        setZoom(next / fullCellPixels(), anchor);
}

void Canvas::fit()
{
    askedCells_ = {}; // their pixels are no longer where they were
    fitted_ = true;
    overview_ = {};
    placeScrollBars();
    setPan({});
    update();
}

void Canvas::setZoom(double zoom, std::optional<QPointF> anchor)
{
    const QPointF at = anchor.value_or(QPointF(rect().center()));
    const QPointF drawn = (at + QPointF(offset_)) / shownZoom(); // in full-size pixels
    fitted_ = false;
    zoom_ = zoom;
    overview_ = {};
    const QPointF moved = drawn * zoom_ - at;
    placeScrollBars();
    setPan(QPoint(qRound(moved.x()), qRound(moved.y())));
    update();
}

void Canvas::placeScrollBars()
{
    const bool zoomed = !fitted_;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    horizontal_->setGeometry(0, height() - extent, width() - extent, extent);
    vertical_->setGeometry(width() - extent, 0, extent, height() - extent);
    // The drawing, and room for the bars beyond it.
    const int range = zoomed ? std::max(0, int(std::ceil(drawingSide() * shownScale())) - width() + extent) : 0;
    for (QScrollBar* bar : {horizontal_, vertical_}) {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, range);
        bar->setPageStep(width());
        bar->setSingleStep(std::max(1, int(cellPixels())));
        bar->setVisible(zoomed);
    }
}

void Canvas::setPan(QPoint offset)
{
    const QPoint clamped(std::clamp(offset.x(), 0, horizontal_->maximum()),
                         std::clamp(offset.y(), 0, vertical_->maximum()));
    {
        const QSignalBlocker quietH(horizontal_), quietV(vertical_);
        horizontal_->setValue(clamped.x());
        vertical_->setValue(clamped.y());
    }
    if (clamped == offset_)
        return;
    offset_ = clamped;
    update();
}

void Canvas::resizeEvent(QResizeEvent*) { placeScrollBars(); }

void Canvas::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        if (steps > 0)
            zoomIn(event->position());
        else if (steps < 0)
            zoomOut(event->position());
        event->accept();
        return;
    }
    if (fitted_) {
        event->ignore();
        return;
    }
    // Shift turns the wheel's rows into columns.
    QScrollBar* bar = (event->modifiers() & Qt::ShiftModifier) || event->angleDelta().x() != 0 ? horizontal_
                                                                                                  : vertical_;
    const int delta = event->angleDelta().x() != 0 ? event->angleDelta().x() : steps;
    bar->setValue(bar->value() - delta * bar->singleStep() * 3 / 120);
    event->accept();
}

void Canvas::scheduleAutosave()
{
    if (session_.autosavePending() && !autosaveTimer_.isActive())
        autosaveTimer_.start(int(session_.autosaveDueInMs()));
}

QRect Canvas::onScreen(const QRect& fullSize) const
{
    if (shownScale() == 1 && offset_.isNull())
        return fullSize;
    const QRectF scaled(QPointF(fullSize.topLeft()) * shownScale() - QPointF(offset_),
                        QSizeF(fullSize.size()) * shownScale());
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

// Cells change by the million at once (Clear, Undo or Reduce on a large
// picture): Qt is asked again only for a cell outside the area asked for
// since the last paint, which grows to take it in.
void Canvas::cellChanged(int index)
{
    const int width = shownGrid().width();
    const int row = index / width, col = index - row * width;
    if (askedCells_.contains(row, col))
        return;
    askedCells_.include(row, col);
    const int first = askedCells_.top * width + askedCells_.left, last = askedCells_.bottom * width + askedCells_.right;
    update(drawsOverview() ? staleOverviewPixels(first, last) : cellRect(first) | cellRect(last));
}

QRect Canvas::staleOverviewPixels(int first, int last)
{
    const CellGrid& grid = shownGrid();
    const QRect pixels =
        (overviewPixelsOf(grid, overviewScale(), first) | overviewPixelsOf(grid, overviewScale(), last)).translated(-offset_);
    if (!overview_.isNull())
        overviewStale_ |= pixels;
    return pixels;
}

// Another size has another Fit.
void Canvas::sizeChanged() { fit(); }

void Canvas::imageChanged()
{
    overview_ = {};
    update();
}

void Canvas::ringCellChanged(int ringCell, Cell oldPlace)
{
    update(ringCellRect(oldPlace));
    update(ringCellRect(shown(session_).disc().ringCell(ringCell).at));
}

bool Canvas::drawsOverview() const { return cellPixels() < 1; }

OverviewScale Canvas::overviewScale() const
{
    const double s = shownScale();
    const int originPixels = shownDisc().marginCells() * canvasCellPixels(shownGrid().size(), shownDisc().marginCells());
    return {cellPixels(), QPointF(originPixels * s, originPixels * s)};
}

void Canvas::paintOverview(QPainter& painter, const QRect& dirty)
{
    // The whole canvas's pixels, kept while neither the zoom nor the pan
    // changes; a changed cell draws only its own again.
    const QRect whole = rect().translated(offset_);
    if (overview_.isNull() || overviewArea_ != whole) {
        overview_ = overviewImage(shownGrid(), overviewScale(), whole);
        overviewArea_ = whole;
        overviewStale_ = {};
    } else if (!overviewStale_.isEmpty()) {
        const QRect stale = overviewStale_ & rect();
        QPainter patch(&overview_);
        patch.setCompositionMode(QPainter::CompositionMode_Source);
        patch.drawImage(stale.topLeft(), overviewImage(shownGrid(), overviewScale(), stale.translated(offset_)));
        overviewStale_ = {};
    }
    painter.drawImage(dirty.topLeft(), overview_, dirty);
}

void Canvas::paintEvent(QPaintEvent* event)
{
    askedCells_ = {};
    QPainter painter(this);
    QRect dirty = event->rect();
    const CellGrid& grid = shownGrid();
    const Disc& disc = shownDisc();
    if (drawsOverview())
        paintOverview(painter, dirty);
    // Zoomed in to whole pixels a cell: drawn at that size, borders and
    // all, with no scale between.
    const double pixels = cellPixels();
    if (!fitted_ && pixels >= 1 && pixels == std::floor(pixels)) {
        painter.translate(-offset_);
        paintModel(painter, grid, disc, dirty.translated(offset_), palette().color(QPalette::Text),
                   PixelGeometry(grid, disc.marginCells(), int(pixels)));
        return;
    }
    if (shownScale() != 1 || !offset_.isNull()) {
        painter.translate(-QPointF(offset_));
        painter.scale(shownScale(), shownScale());
        dirty = painter.transform().inverted().mapRect(QRectF(dirty)).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    const PixelGeometry geometry(grid, disc);
    if (drawsOverview())
        paintRings(painter, disc, dirty, geometry);
    else
        paintModel(painter, grid, disc, dirty, palette().color(QPalette::Text), geometry);
}

QImage Canvas::picture() const
{
    return renderIndexPicture(shownGrid(), shownDisc()).toImage(pictureColours());
}

void Canvas::showFrame(std::optional<RunFrame> frame, std::optional<CellArea> changed)
{
    frame_ = std::move(frame);
    if (!changed || !drawsOverview()) {
        overview_ = {};
        update();
        return;
    }
    if (changed->isEmpty())
        return;
    // The area's cells, clamped to the image, and the rings' squares over them.
    const CellGrid& grid = shownGrid();
    const int top = std::clamp(changed->top, 0, grid.height() - 1), bottom = std::clamp(changed->bottom, 0, grid.height() - 1);
    const int left = std::clamp(changed->left, 0, grid.width() - 1), right = std::clamp(changed->right, 0, grid.width() - 1);
    const QRect pixels = staleOverviewPixels(top * grid.width() + left, bottom * grid.width() + right);
    const PixelGeometry geometry(grid, shownDisc());
    update(pixels | onScreen(geometry.ringCellRect({std::int16_t(changed->top), std::int16_t(changed->left)})
                             | geometry.ringCellRect({std::int16_t(changed->bottom), std::int16_t(changed->right)})));
}

PictureColours Canvas::pictureColours() const
{
    return {palette().color(QPalette::Base), palette().color(QPalette::Text)};
}

QPointF Canvas::pointerTwips(const QPointF& position) const
{
    const QPointF twips = toTwips(position);
    const Position at = pointerPosition(canvasLayout(shownGrid().size(), shownDisc().marginCells()),
                                        {twips.x(), twips.y()}, cellPixels());
    return {at.x, at.y};
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = pointerTwips(event->position());
    pointer_.mousePress(event->button(), p.x(), p.y());
    emit pointerHandled();
    scheduleAutosave();
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held Qt grabs the mouse for this widget, so moves
    // keep coming also from outside it.
    const QPointF p = pointerTwips(event->position());
    pointer_.mouseMove(p.x(), p.y());
    emit pointerHandled();
    scheduleAutosave();
}

void Canvas::mouseReleaseEvent(QMouseEvent*)
{
    // The stroke's last cells go on the screen before its autosave, which
    // takes the image and, with a writer that writes at once, waits for the
    // disk.
    if (session_.autosavePending())
        repaint();
    pointer_.mouseRelease();
}

} // namespace disctrace
