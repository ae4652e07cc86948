#pragma once
#include "disc/disc.h"
#include "grid/cellgrid.h"

#include <QColor>
#include <QImage>
#include <QRect>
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

// Pixel geometry: twips on the model side, 15 to a pixel.
inline constexpr int twipsPerPixel = 15;
inline constexpr int canvasSidePixels = 865; // 12975 twips

QRect shapePixels(int left, int top);
QRect cellPixels(int index);

// Paints the cells and rings that meet dirty; the background is left alone.
void paintModel(QPainter& painter, const CellGrid& grid, const Disc& disc, const QRect& dirty,
                const QColor& cellBorder);

// The whole canvas as an image.
QImage renderPicture(const CellGrid& grid, const Disc& disc, const PictureColours& colours = {});

class Tracer;

// The picture writer of "trace --png": the tracer's model, drawn as the
// window draws it, as a PNG file at path (in the local 8-bit encoding), or
// on standard output for "-".
std::string writeTracePng(const Tracer& tracer, const std::string& path);

// Writes the image as PNG wherever the user named it: a regular file is
// replaced whole or left as it was, a device or a FIFO is written in place.
// Returns an empty text, or the reason it failed naming the file.
QString writePng(const QImage& image, const QString& path);

} // namespace disctrace
