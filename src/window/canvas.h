#pragma once
#include "follower/runrecord.h"
#include "picture/overview.h"
#include "picture/picture.h"

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QScrollBar;

#include <optional>
#include <utility>

namespace disctrace {

class Session;

// The picture box: shows the cell squares and the disc's ring squares of the
// model and turns mouse events into the cells of the session's drawing
// handlers, through the pointer's twips, 15 to a pixel at full size; on a
// smaller screen the window's scale shrinks the drawing and the pointer's
// positions are taken back to full size. Zoomed in, it shows part of the
// drawing larger, panned by its scroll bars, and the pointer's positions
// are taken through the same zoom and pan.
class Canvas : public QWidget {
    Q_OBJECT
public:
    Canvas(Session& session, double scale = 1, QWidget* parent = nullptr);
    // The window's scale, once known: before the first image is shown.
    void setScale(double scale) { scale_ = scale; }

    // Repaint requests from the model, only for what changed.
    void cellChanged(int index);
    void sizeChanged();
    void imageChanged();
    void ringCellChanged(int ringCell, Cell oldPlace);

    // Where a cell or a ring square shows on the canvas.
    QRect cellRect(int index) const;
    QRect ringCellRect(Cell at) const;

    // Playback: draws this frame of the record in place of the model, until
    // it is given none again.
    // changed: where it differs from what the canvas showed, when known;
    // only that is drawn again.
    void showFrame(std::optional<RunFrame> frame, std::optional<CellArea> changed = std::nullopt);
    bool showsFrame() const { return frame_.has_value(); }
    // The frame shown, handed back to be moved on and shown again; the
    // canvas then has none until showFrame().
    std::optional<RunFrame> takeFrame() { return std::exchange(frame_, std::nullopt); }
    // What the canvas shows: the frame played back, or the model.
    const CellGrid& shownGrid() const;
    const Disc& shownDisc() const;

    // Fit shows the whole drawing, as the window's scale gives it; Zoom In
    // and Out step the pixels of a cell up to maxCellPixels and back to
    // Fit, keeping the drawing's point at anchor (the canvas's centre when
    // none) where it is.
    static constexpr int maxCellPixels = 48;
    void zoomIn(std::optional<QPointF> anchor = std::nullopt);
    void zoomOut(std::optional<QPointF> anchor = std::nullopt);
    void fit();
    // The pixels of a cell on the screen, and how far the drawing is panned.
    double cellPixels() const;
    QPoint pan() const { return offset_; }
    void setPan(QPoint offset);

    // The whole canvas as it shows now, at full size, for the picture export:
    // the frame played back, if one is; an 8-bit palette picture.
    QImage picture() const;
    // The colours the canvas draws the picture with.
    PictureColours pictureColours() const;

signals:
    // After every mouse event handled, so the pointer's row and column show.
    void pointerHandled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A stroke's changes wait for their autosave; with the pointer at rest no
    // event would write them, so the timer does, when they are due.
    void scheduleAutosave();
    QRect onScreen(const QRect& fullSize) const;
    // Screen pixels of a full-size pixel: the window's scale times the zoom.
    double shownScale() const { return scale_ * shownZoom(); }
    QPointF toTwips(const QPointF& position) const
    {
        return (position + QPointF(offset_)) / shownScale() * twipsPerPixel;
    }
    // Full-size pixels of the drawing's side: the canvas's, or more where
    // a cell of one pixel would not fit.
    double drawingSide() const;
    // The zoom over the full-size drawing; below 1 at the Fit of a large
    // image.
    double shownZoom() const;
    double fullCellPixels() const; // a cell's, at the window's scale, unzoomed
    // The position's twips, for the pointer's hit test.
    QPointF pointerTwips(const QPointF& position) const;
    void setZoom(double zoom, std::optional<QPointF> anchor);
    // Under a pixel a cell the cells are drawn as an overview.
    bool drawsOverview() const;
    OverviewScale overviewScale() const;
    void paintOverview(QPainter& painter, const QRect& dirty);
    // The overview's pixels of the cells from first to last, the corners of
    // a rectangle of them, on the canvas; marked to be drawn again from the
    // grid.
    QRect staleOverviewPixels(int first, int last);
    // The scroll bars' ranges, shown only while zoomed in.
    void placeScrollBars();

    Session& session_;
    PointerInput pointer_;
    double scale_;
    bool fitted_ = true;
    double zoom_ = 1; // while not fitted
    QPoint offset_;   // the drawing's pixel at the canvas's top left
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QTimer autosaveTimer_;
    std::optional<RunFrame> frame_;
    // The overview's pixels of the canvas, drawn for overviewArea_ (the
    // canvas panned), and those of changed cells to draw again.
    QImage overview_;
    QRect overviewArea_;
    QRect overviewStale_;
    // The changed cells Qt was asked to repaint since the last paint.
    CellArea askedCells_;
};

} // namespace disctrace
