#include "picture/indexpicture.h"

#include <algorithm>
#include <cstring>

namespace disctrace {

namespace {

Rgb rgbOf(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

Ink inkOf(CellState state)
{
    switch (state) {
    case Blue:
        return Ink::Blue;
    case Green:
        return Ink::Green;
    case DarkGreen:
        return Ink::DarkGreen;
    case White:
        break;
    }
    return Ink::White;
}

Ink inkOf(RingLook look) { return look == RingLook::FrontArc ? Ink::FrontArc : Ink::Rest; }

// Pixels from..to (inclusive) of a line, as far as they lie in left..right.
void span(unsigned char* line, int from, int to, Ink ink, int left, int right)
{
    from = std::max(from, left);
    to = std::min(to, right);
    if (from <= to)
        std::memset(line + from, int(ink), std::size_t(to - from + 1));
}

} // namespace

std::array<Rgb, inkCount> inkColours(const PictureColours& colours)
{
    return {rgbOf(colours.background), rgbOf(colours.cellBorder), WhiteColour, BlueColour, GreenColour,
            DarkGreenColour, ringOutline(RingLook::FrontArc).colour, ringOutline(RingLook::Rest).colour};
}

IndexPicture::IndexPicture(QSize size, Ink fill)
    : size_(size), bits_(std::size_t(size.width()) * std::size_t(size.height()), (unsigned char)fill)
{
}

void IndexPicture::fill(const QRect& rect, Ink ink)
{
    const QRect r = rect & this->rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(line(y) + r.left(), int(ink), std::size_t(r.width()));
}

void IndexPicture::outline(const QRect& square, int width, Ink ink, const QRect& clip)
{
    // The painter's outline runs along the middle of the border: a square
    // no wider than its border leaves it nothing to run along, and it draws
    // nothing there.
    if (square.width() <= width || square.height() <= width)
        return;
    const int w = width, h = width;
    fill(QRect(square.left(), square.top(), square.width(), h) & clip, ink);
    fill(QRect(square.left(), square.bottom() - h + 1, square.width(), h) & clip, ink);
    fill(QRect(square.left(), square.top(), w, square.height()) & clip, ink);
    fill(QRect(square.right() - w + 1, square.top(), w, square.height()) & clip, ink);
}

QImage IndexPicture::toImage(const PictureColours& colours) const
{
    QImage image(size_, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    QList<QRgb> table;
    for (const Rgb c : inkColours(colours))
        table.append(qRgb(redOf(c), greenOf(c), blueOf(c)));
    image.setColorTable(table);
    for (int y = 0; y < size_.height(); ++y)
        std::memcpy(image.scanLine(y), line(y), std::size_t(size_.width()));
    return image;
}

void paintModelInks(IndexPicture& picture, const CellGrid& grid, const Disc& disc, const QRect& dirty,
                    const QRect& clip, const PixelGeometry& geometry)
{
    const QRect bounds = clip & picture.rect();
    if (bounds.isEmpty())
        return;
    const int px = geometry.cellPixels();
    const int origin = geometry.marginCells() * px;
    const bool bordered = px >= minBorderedCellPixels;
    int firstRow, lastRow, firstCol, lastCol;
    geometry.cellsMeeting(dirty, firstRow, lastRow, firstCol, lastCol);

    // A cell's square is its fill with its border inside it. Row by row: a
    // line of a row of cells is drawn once, and the lines that cross every
    // cell's inside alike are copies of the first of them.
    const int spanLeft = std::max(bounds.left(), origin + firstCol * px);
    const int spanRight = std::min(bounds.right(), origin + (lastCol + 1) * px - 1);
    for (int row = firstRow; row <= lastRow && spanLeft <= spanRight; ++row) {
        int widest = 0;
        if (bordered)
            for (int col = firstCol; col <= lastCol; ++col)
                widest = std::max(widest, grid.borderWidth(row * grid.width() + col));
        const int top = origin + row * px;
        for (int k = 0; k < px; ++k) {
            const int y = top + k;
            if (y < bounds.top() || y > bounds.bottom())
                continue;
            unsigned char* line = picture.line(y);
            const bool inside = k >= widest && k < px - widest;
            if (inside && k > widest && y > bounds.top()) {
                std::memcpy(line + spanLeft, picture.line(y - 1) + spanLeft, std::size_t(spanRight - spanLeft + 1));
                continue;
            }
            for (int col = firstCol; col <= lastCol; ++col) {
                const int i = row * grid.width() + col;
                const int left = origin + col * px, right = left + px - 1;
                const Ink fill = inkOf(grid.state(i));
                const int w = bordered ? grid.borderWidth(i) : 0;
                if (w == 0) {
                    span(line, left, right, fill, spanLeft, spanRight);
                } else if (k < w || k >= px - w) {
                    span(line, left, right, Ink::CellBorder, spanLeft, spanRight);
                } else {
                    span(line, left, left + w - 1, Ink::CellBorder, spanLeft, spanRight);
                    span(line, left + w, right - w, fill, spanLeft, spanRight);
                    span(line, right - w + 1, right, Ink::CellBorder, spanLeft, spanRight);
                }
            }
        }
    }

    // In the disc's order, each later ring cell in front.
    for (const RingCell& r : disc.ringCells()) {
        const QRect square = geometry.ringCellRect(r.at);
        if (r.look == RingLook::Hidden || !square.intersects(dirty))
            continue;
        picture.outline(square, ringBorderPixels(ringOutline(r.look).borderWidth, px), inkOf(r.look), bounds);
    }
}

namespace {

IndexPicture render(const CellGrid& grid, const Disc& disc, const PixelGeometry& geometry, QSize size)
{
    IndexPicture picture(size, Ink::Background);
    paintModelInks(picture, grid, disc, picture.rect(), picture.rect(), geometry);
    return picture;
}

} // namespace

IndexPicture renderIndexPicture(const CellGrid& grid, const Disc& disc)
{
    return render(grid, disc, PixelGeometry(grid, disc), QSize(canvasSidePixels, canvasSidePixels));
}

IndexPicture renderRunIndexPicture(const CellGrid& grid, const Disc& disc)
{
    const int margin = disc.marginCells();
    const int cellPixels = pictureCellPixels(grid.size(), margin);
    return render(grid, disc, PixelGeometry(grid, margin, cellPixels), pictureSize(grid.size(), margin, cellPixels));
}

} // namespace disctrace
