#pragma once
#include "disc/disc.h"
#include "grid/cellgrid.h"
#include "grid/failure.h"
#include "picture/displaycolours.h"
#include "picture/pointer.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>

class QPainter;

namespace disctrace {

// How the canvas shows the model: every cell square with its fill and
// border, then the shown ring squares in their stacking order. The canvas,
// the picture export and "trace --png" all draw through here, so a picture
// is what the window shows.
struct PictureColours {
    QColor background = Qt::white;
    QColor cellBorder = Qt::black;
};

QColor toQColor(Rgb c);
// The colour a cell of this state shows.
QColor toQColor(CellState state);

// Below this many pixels a cell as it shows, cells are drawn without their
// borders.
inline constexpr int minBorderedCellPixels = 4;

// Where the model stands in pixels at a scale: cellPixels a cell, the image
// the margin's cells in from the top left, the ring squares on their cells.
class PixelGeometry {
public:
    PixelGeometry(const CellGrid& grid, int marginCells, int cellPixels)
        : grid_(grid), marginCells_(marginCells), cellPixels_(cellPixels)
    {
    }
    // The canvas's scale, the one the pointer's twips are laid out at, with
    // the disc's margin.
    PixelGeometry(const CellGrid& grid, const Disc& disc)
        : PixelGeometry(grid, disc.marginCells(), canvasCellPixels(grid.size(), disc.marginCells()))
    {
    }

    int cellPixels() const { return cellPixels_; }
    int marginCells() const { return marginCells_; }
    QRect cellRect(int index) const;
    QRect ringCellRect(Cell at) const;
    // The rows and columns of cells that meet rect, clamped to the image;
    // empty when none does.
    void cellsMeeting(const QRect& rect, int& firstRow, int& lastRow, int& firstCol, int& lastCol) const;

private:
    const CellGrid& grid_;
    int marginCells_;
    int cellPixels_;
};

// Pixels a cell in a picture of a whole run ("trace --png", "trace --gif"):
// min(24, max(1, 4096 / (max(W, H) + 2 margins))), 24 at 20 x 20 with the
// margin of 8 cells.
int pictureCellPixels(GridSize size, int marginCells);
// Such a picture's size: the image and the margin on every side,
// and one pixel more for the last outline; 865 x 865 at 20 x 20.
QSize pictureSize(GridSize size, int marginCells, int cellPixels);

// An outline of width pixels drawn inside the square, so that a thick
// border never spills onto the neighbouring cells; width 1 stays one whole
// pixel at any scale.
void drawInsideOutline(QPainter& painter, const QRect& square, const QColor& colour, int width);
// A ring border's width on a cell of cellPixels.
int ringBorderPixels(int borderWidth, int cellPixels);

// Paints the cells and rings that meet dirty; the background is left alone.
// Only the cells that meet dirty are visited. Whether the cells get their
// borders goes by their size as the painter's scale shows them.
void paintModel(QPainter& painter, const CellGrid& grid, const Disc& disc, const QRect& dirty,
                const QColor& cellBorder, const PixelGeometry& geometry);

// The whole canvas as an image, 865 x 865 at the canvas's scale.
QImage renderPicture(const CellGrid& grid, const Disc& disc, const PictureColours& colours = {});
// The whole image and its margin at the scale of pictures of a run.
QImage renderRunPicture(const CellGrid& grid, const Disc& disc);

class Tracer;

// The picture writer of "trace --png": the tracer's model, drawn as the
// window draws it, as a PNG file at path (in the local 8-bit encoding), or
// on standard output for "-".
std::string writeTracePng(const Tracer& tracer, const std::string& path);

// Writes the image as PNG wherever the user named it: a regular file is
// replaced whole or left as it was, a device or a FIFO is written in place.
// Returns an empty text, or the reason it failed naming the file.
QString writePng(const QImage& image, const QString& path);

// The sentence of a picture not written to path, "-" being standard output.
std::string pictureWriteFailure(const std::string& path, const Failure& why);

} // namespace disctrace
