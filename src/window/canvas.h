#pragma once
#include "follower/runrecord.h"
#include "picture/picture.h"

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QScrollBar;

#include <optional>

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

    // Repaint requests from the model, only for what changed.
    void cellChanged(int index);
    void sizeChanged();
    void ringCellChanged(int ringCell, Cell oldPlace);

    // Where a cell or a ring square shows on the canvas.
    QRect cellRect(int index) const;
    QRect ringCellRect(Cell at) const;

    // Playback: draws this frame of the record in place of the model, until
    // it is given none again.
    void showFrame(std::optional<RunFrame> frame);
    bool showsFrame() const { return frame_.has_value(); }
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
    // the frame played back, if one is.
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
    double shownScale() const { return scale_ * zoom_; }
    QPointF toTwips(const QPointF& position) const
    {
        return (position + QPointF(offset_)) / shownScale() * twipsPerPixel;
    }
    double fitCellPixels() const;
    void setZoom(double zoom, std::optional<QPointF> anchor);
    // The scroll bars' ranges, shown only while zoomed in.
    void placeScrollBars();

    Session& session_;
    PointerInput pointer_;
    double scale_;
    double zoom_ = 1; // 1 at Fit
    QPoint offset_;   // the drawing's pixel at the canvas's top left
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QTimer autosaveTimer_;
    std::optional<RunFrame> frame_;
};

} // namespace disctrace
