#include "picture/picture.h"

#include "follower/tracer.h"
#include "picture/indexpicture.h"
#include "grid/imagefolder.h"
#include "texts/messages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <vector>

namespace disctrace {

void drawInsideOutline(QPainter& painter, const QRect& square, const QColor& colour, int width)
{
    QPen pen(colour, width);
    // A hairline stays one whole pixel on a scaled-down canvas, not a faint one.
    pen.setCosmetic(width == 1);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2.0;
    painter.drawRect(QRectF(square).adjusted(inset, inset, -inset, -inset));
}

// A ring border's width on a cell of cellPixels: the disc's widths are
// those of a 24-pixel cell, the canvas's at 20 x 20, and a smaller cell takes
// them in proportion, rounded and at least one, so that the square stays an
// outline with its cell showing inside.
int ringBorderPixels(int borderWidth, int cellPixels)
{
    constexpr int designCellPixels = 24;
    return std::max(1, (borderWidth * cellPixels + designCellPixels / 2) / designCellPixels);
}

QColor toQColor(Rgb c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

QColor toQColor(CellState state) { return toQColor(cellColour(state)); }

QRect PixelGeometry::cellRect(int index) const
{
    const Cell cell = grid_.cellAt(index);
    return ringCellRect(cell);
}

QRect PixelGeometry::ringCellRect(Cell at) const
{
    return QRect((marginCells_ + at.col) * cellPixels_, (marginCells_ + at.row) * cellPixels_, cellPixels_, cellPixels_);
}

void PixelGeometry::cellsMeeting(const QRect& rect, int& firstRow, int& lastRow, int& firstCol, int& lastCol) const
{
    const int origin = marginCells_ * cellPixels_;
    auto cellOf = [&](int pixel) { return (pixel - origin) >= 0 ? (pixel - origin) / cellPixels_ : -1; };
    firstRow = std::max(0, cellOf(rect.top()));
    lastRow = std::min(grid_.height() - 1, cellOf(rect.bottom()));
    firstCol = std::max(0, cellOf(rect.left()));
    lastCol = std::min(grid_.width() - 1, cellOf(rect.right()));
}

int pictureCellPixels(GridSize size, int marginCells)
{
    return std::clamp(4096 / (std::max(size.width, size.height) + 2 * marginCells), 1, 24);
}

QSize pictureSize(GridSize size, int marginCells, int cellPixels)
{
    return QSize((size.width + 2 * marginCells) * cellPixels + 1, (size.height + 2 * marginCells) * cellPixels + 1);
}

namespace {

void paintRings(QPainter& painter, const Disc& disc, const QRect& dirty, const PixelGeometry& geometry)
{
    // In the disc's order, each later ring cell in front.
    for (const RingCell& r : disc.ringCells()) {
        if (r.look == RingLook::Hidden || !geometry.ringCellRect(r.at).intersects(dirty))
            continue;
        const RingOutline outline = ringOutline(r.look);
        drawInsideOutline(painter, geometry.ringCellRect(r.at), toQColor(outline.colour),
                          ringBorderPixels(outline.borderWidth, geometry.cellPixels()));
    }
}

// Cells without borders, written straight into the picture's lines: a
// picture of millions of cells costs a store a pixel, not a painter call a
// cell. False when the image does not hold the whole grid.
bool fillBorderlessCells(QImage& image, const CellGrid& grid, const PixelGeometry& geometry)
{
    const int px = geometry.cellPixels();
    const int origin = geometry.marginCells() * px;
    if (image.format() != QImage::Format_RGB32 || origin + grid.width() * px > image.width()
        || origin + grid.height() * px > image.height())
        return false;
    const std::size_t lineBytes = std::size_t(grid.width()) * std::size_t(px) * sizeof(QRgb);
    for (int row = 0; row < grid.height(); ++row) {
        const int top = origin + row * px;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(top)) + origin;
        for (int col = 0; col < grid.width(); ++col)
            std::fill_n(line + std::size_t(col) * std::size_t(px), px, QRgb(0xff000000u | cellColour(grid.state(row * grid.width() + col))));
        for (int k = 1; k < px; ++k)
            std::memcpy(reinterpret_cast<QRgb*>(image.scanLine(top + k)) + origin, line, lineBytes);
    }
    return true;
}

} // namespace

void paintModel(QPainter& painter, const CellGrid& grid, const Disc& disc, const QRect& dirty,
                const QColor& cellBorder, const PixelGeometry& geometry)
{
    // A window scaled down to fit its screen shows the cells smaller.
    const bool bordered = geometry.cellPixels() * painter.worldTransform().m11() >= minBorderedCellPixels;
    int firstRow, lastRow, firstCol, lastCol;
    geometry.cellsMeeting(dirty, firstRow, lastRow, firstCol, lastCol);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            const int i = row * grid.width() + col;
            const QRect square = geometry.cellRect(i);
            painter.fillRect(square, toQColor(grid.state(i)));
            if (bordered)
                drawInsideOutline(painter, square, cellBorder, grid.borderWidth(i));
        }
    }
    paintRings(painter, disc, dirty, geometry);
}

namespace {

QImage render(const CellGrid& grid, const Disc& disc, const PictureColours& colours, const PixelGeometry& geometry,
              QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colours.background);
    if (geometry.cellPixels() < minBorderedCellPixels && fillBorderlessCells(image, grid, geometry)) {
        QPainter painter(&image);
        paintRings(painter, disc, image.rect(), geometry);
        return image;
    }
    QPainter painter(&image);
    paintModel(painter, grid, disc, image.rect(), colours.cellBorder, geometry);
    return image;
}

} // namespace

QImage renderPicture(const CellGrid& grid, const Disc& disc, const PictureColours& colours)
{
    return render(grid, disc, colours, PixelGeometry(grid, disc), QSize(canvasSidePixels, canvasSidePixels));
}

QImage renderRunPicture(const CellGrid& grid, const Disc& disc)
{
    const int margin = disc.marginCells();
    const int cellPixels = pictureCellPixels(grid.size(), margin);
    return render(grid, disc, {}, PixelGeometry(grid, margin, cellPixels), pictureSize(grid.size(), margin, cellPixels));
}

std::string pictureWriteFailure(const std::string& path, const Failure& why)
{
    return failureString(path == "-" ? why.doing(FailedAction::WriteTo, "the standard output")
                                     : why.doing(FailedAction::Write, path));
}

namespace {

// The picture as PNG bytes, written to the file or to standard output ("-")
// through the writer every file of the program goes through. An empty text,
// or the reason it failed naming the file.
std::string writePngBytes(const QImage& image, const std::string& path)
{
    const bool toStdout = path == "-";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return pictureWriteFailure(path, Failure::of(FailureReason::PngEncoderFailed));
    const std::string data(bytes.constData(), std::size_t(bytes.size()));
    const WriteResult r = toStdout ? ImageFolder::writeDescriptor(STDOUT_FILENO, "the standard output", data)
                                   : ImageFolder::writeFile(path, data);
    return r ? std::string() : failureString(r.failure);
}

} // namespace

QString writePng(const QImage& image, const QString& path)
{
    return QString::fromStdString(writePngBytes(image, QFile::encodeName(path).toStdString()));
}

std::string writeTracePng(const Tracer& tracer, const std::string& path)
{
    return writePngBytes(renderRunIndexPicture(tracer.grid(), tracer.disc()).toImage(), path);
}

} // namespace disctrace
