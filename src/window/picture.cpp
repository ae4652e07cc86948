#include "window/picture.h"

#include "follower/tracer.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <vector>

namespace disctrace {

namespace {

int toPixels(int twips) { return twips / twipsPerPixel; }

// An outline drawn inside the square, so a thick border never spills onto
// the neighbouring cells.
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

} // namespace

QColor toQColor(Rgb c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

QRect shapePixels(const CellGrid& grid, int left, int top)
{
    const int side = toPixels(grid.cellSize);
    return QRect(toPixels(left), toPixels(top), side, side);
}

QRect cellPixels(const CellGrid& grid, int index)
{
    return shapePixels(grid, grid.gridLeft + grid.cellSize * (index % grid.gridCols),
                       grid.gridTop + grid.cellSize * (index / grid.gridCols));
}

void paintModel(QPainter& painter, const CellGrid& grid, const Disc& disc, const QRect& dirty,
                const QColor& cellBorder)
{
    for (int i = 0; i < CellGrid::cellCount; ++i) {
        const QRect square = cellPixels(grid, i);
        if (!square.intersects(dirty))
            continue;
        painter.fillRect(square, toQColor(grid.colour(i)));
        drawInsideOutline(painter, square, cellBorder, grid.borderWidth(i));
    }

    const std::array<RingShape, Disc::shapeCount> shapes = disc.shapes();
    std::vector<const RingShape*> shown;
    for (const RingShape& s : shapes)
        if (s.visible && shapePixels(grid, s.left, s.top).intersects(dirty))
            shown.push_back(&s);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const RingShape* a, const RingShape* b) { return a->stacking < b->stacking; });
    for (const RingShape* s : shown)
        drawInsideOutline(painter, shapePixels(grid, s->left, s->top), toQColor(s->border), s->borderWidth);
}

QImage renderPicture(const CellGrid& grid, const Disc& disc, const PictureColours& colours)
{
    QImage image(canvasSidePixels, canvasSidePixels, QImage::Format_RGB32);
    image.fill(colours.background);
    QPainter painter(&image);
    paintModel(painter, grid, disc, image.rect(), colours.cellBorder);
    return image;
}

QString writePng(const QImage& image, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not write the picture %1: %2").arg(shown, file.errorString());
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return QStringLiteral("Could not write the picture %1: %2")
            .arg(shown, file.errorString().isEmpty() ? QStringLiteral("the PNG encoder failed") : file.errorString());
    }
    if (!file.commit())
        return QStringLiteral("Could not write the picture %1: %2").arg(shown, file.errorString());
    return {};
}

std::string writeTracePng(const Tracer& tracer, const std::string& path)
{
    return writePng(renderPicture(tracer.grid, tracer.disc), QFile::decodeName(path.c_str())).toStdString();
}

} // namespace disctrace
