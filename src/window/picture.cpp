/*
 * Turns the cell grid and the disc's rings into pixels, and images into PNG bytes. Model positions
 * in twips become pixel squares, which paintModel fills and outlines on whatever painter it is
 * given. renderPicture runs the same painting over an in-memory image, and both PNG writers end in
 * one helper that encodes first and writes afterwards.
 */
#include "window/picture.h"

#include "follower/tracer.h"
#include "grid/imagefolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

namespace disctrace {

namespace {

// Integer division drops the remainder towards zero: 29 twips give 1 pixel, and -14 give 0.
int toPixels(int twips) { return twips / twipsPerPixel; }

// An outline drawn inside the square, so a thick border never spills onto
// the neighbouring cells.
void drawInsideOutline(QPainter& painter, const QRect& square, const QColor& colour, int width)
{
    QPen pen(colour, width);
    // A hairline stays one whole pixel on a scaled-down canvas, not a faint one.
    pen.setCosmetic(width == 1);
    // Mitred joins keep the corners square; the pen's default bevel would cut them off.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so half the width goes inwards: at width 4 the path lies 2
    // pixels in and the stroke covers pixels 0 to 4 from the edge.
    const qreal inset = width / 2.0;
    painter.drawRect(QRectF(square).adjusted(inset, inset, -inset, -inset));
}

} // namespace

QColor toQColor(Rgb c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

QRect shapePixels(int left, int top)
{
    // Rings share the cells' side length, so one conversion serves both.
    const int side = toPixels(CellGrid::cellSize);
    return QRect(toPixels(left), toPixels(top), side, side);
}

QRect cellPixels(int index)
{
    const Cell cell = CellGrid::cellAt(index);
    return shapePixels(CellGrid::gridLeft + CellGrid::cellSize * cell.col,
                       CellGrid::gridTop + CellGrid::cellSize * cell.row);
}

void paintModel(QPainter& painter, const CellGrid& grid, const Disc& disc, const QRect& dirty,
                const QColor& cellBorder)
{
    for (int i = 0; i < CellGrid::cellCount; ++i) {
        const QRect square = cellPixels(i);
        // A square that meets dirty is painted whole, not cut to it.
        if (!square.intersects(dirty))
            continue;
        painter.fillRect(square, toQColor(grid.colour(i)));
        drawInsideOutline(painter, square, cellBorder, grid.borderWidth(i));
    }

    const std::array<RingShape, Disc::shapeCount> shapes = disc.shapes();
    // Pointers into shapes, which must outlive this list.
    std::vector<const RingShape*> shown;
    for (const RingShape& s : shapes)
        if (s.visible && shapePixels(s.left, s.top).intersects(dirty))
            shown.push_back(&s);
    // Lowest stacking first, so higher rings cover lower ones; the stable sort leaves equal values
    // in the order of shapes().
    std::stable_sort(shown.begin(), shown.end(),
                     [](const RingShape* a, const RingShape* b) { return a->stacking < b->stacking; });
    for (const RingShape* s : shown)
        drawInsideOutline(painter, shapePixels(s->left, s->top), toQColor(s->border), s->borderWidth);
}

QImage renderPicture(const CellGrid& grid, const Disc& disc, const PictureColours& colours)
{
    QImage image(canvasSidePixels, canvasSidePixels, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels and paintModel paints no background, so the fill has
    // to come first.
    image.fill(colours.background);
    QPainter painter(&image);
    paintModel(painter, grid, disc, image.rect(), colours.cellBorder);
    return image;
}

namespace {

// The picture as PNG bytes, written to the file or to standard output ("-")
// through the writer every file of the program goes through. An empty text,
// or the reason it failed naming the file.
std::string writePngBytes(const QImage& image, const std::string& path)
{
    const bool toStdout = path == "-";
    // Encoded in memory first, so an encoder failure returns before the destination is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return toStdout ? "Could not write the standard output: the PNG encoder failed"
                        : "Could not write the file \"" + path + "\": the PNG encoder failed";
    // The size is passed explicitly because PNG data contains zero bytes.
    const std::string data(bytes.constData(), std::size_t(bytes.size()));
    const WriteResult r = toStdout ? ImageFolder::writeDescriptor(STDOUT_FILENO, "the standard output", data)
                                   : ImageFolder::writeFile(path, data);
    return r.error;
}

} // namespace

QString writePng(const QImage& image, const QString& path)
{
    return QString::fromStdString(writePngBytes(image, QFile::encodeName(path).toStdString()));
}

std::string writeTracePng(const Tracer& tracer, const std::string& path)
{
    // Uses the default colours, white behind black cell borders.
    return writePngBytes(renderPicture(tracer.grid(), tracer.disc()), path);
}

} // namespace disctrace
