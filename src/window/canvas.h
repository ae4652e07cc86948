#pragma once
#include "follower/runrecord.h"
#include "picture/picture.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace disctrace {

class Session;

// The picture box: shows the cell squares and the disc's ring squares of the
// model and turns mouse events into the cells of the session's drawing
// handlers, through the pointer's twips, 15 to a pixel at full size; on a
// smaller screen the window's scale shrinks the drawing and the pointer's
// positions are taken back to full size.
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

private:
    // A stroke's changes wait for their autosave; with the pointer at rest no
    // event would write them, so the timer does, when they are due.
    void scheduleAutosave();
    QRect onScreen(const QRect& fullSize) const;
    QPointF toTwips(const QPointF& position) const { return position / scale_ * twipsPerPixel; }

    Session& session_;
    PointerInput pointer_;
    double scale_;
    QTimer autosaveTimer_;
    std::optional<RunFrame> frame_;
};

} // namespace disctrace
