/*
 * Draws the model as one palette index a pixel, straight into the memory of an 8-bit image. The
 * render functions fill a picture with the background and hand it to paintModelInks(), which lays
 * down the cells row by row and then the ring outlines over them, so the order of the two passes
 * matters. Colours come in only at toImage(), whose table is built from inkColours() in the order
 * of the inks. ShownRingCells keeps its list from call to call, so that a moving ring need not be
 * gathered again.
 */
#include "picture/indexpicture.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace disctrace {

namespace {

Rgb rgbOf(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

// White is also the answer for a value that is none of the four states.
constexpr Ink inkOf(CellState state)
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

// Each state's ink by its value, for the lines of a million cells.
constexpr std::array<unsigned char, 4> stateInks{(unsigned char)inkOf(CellState(0)), (unsigned char)inkOf(CellState(1)),
                                                 (unsigned char)inkOf(CellState(2)), (unsigned char)inkOf(CellState(3))};
// The table above is indexed by the state's number, so the four states must be exactly 0 to 3.
static_assert(White == 0 && Blue == 1 && Green == 2 && DarkGreen == 3);

// Hidden would come out as Rest here, so the painting loop skips hidden cells before it asks.
Ink inkOf(RingLook look) { return look == RingLook::FrontArc ? Ink::FrontArc : Ink::Rest; }

} // namespace

std::array<Rgb, inkCount> inkColours(const PictureColours& colours)
{
    // The order must be that of the Ink enumerators, as an ink's number is its place in this
    // array.
    return {rgbOf(colours.background), rgbOf(colours.cellBorder), WhiteColour, BlueColour, GreenColour,
            DarkGreenColour, ringOutline(RingLook::FrontArc).colour, ringOutline(RingLook::Rest).colour};
}

IndexPicture::IndexPicture(QSize size, Ink fill)
    : image_(size, QImage::Format_Indexed8), bits_(image_.bits()), stride_(image_.bytesPerLine())
{
    image_.fill(uint(fill));
}

void IndexPicture::fill(const QRect& rect, Ink ink)
{
    // Clamping to the picture keeps memset inside its rows; a rectangle wholly outside gives an
    // empty one, and the loop doesn't run.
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
    // Four bands, each clipped by itself, that overlap at the corners in the same ink. QRect's
    // right and bottom are inclusive: with left 10, width 5 and a border of 2, right is 14 and the
    // right band covers 13 and 14.
    fill(QRect(square.left(), square.top(), square.width(), h) & clip, ink);
    fill(QRect(square.left(), square.bottom() - h + 1, square.width(), h) & clip, ink);
    fill(QRect(square.left(), square.top(), w, square.height()) & clip, ink);
    fill(QRect(square.right() - w + 1, square.top(), w, square.height()) & clip, ink);
}

namespace {

QList<QRgb> colourTable(const PictureColours& colours)
{
    QList<QRgb> table;
    for (const Rgb c : inkColours(colours))
        table.append(qRgb(redOf(c), greenOf(c), blueOf(c)));
    return table;
}

} // namespace

QImage IndexPicture::toImage(const PictureColours& colours) const&
{
    // The deep copy keeps later writes through line() out of the image returned.
    QImage image = image_.copy();
    image.setColorTable(colourTable(colours));
    return image;
}

QImage IndexPicture::toImage(const PictureColours& colours) &&
{
    // The pixels leave with the result, so the pointer and stride are reset too: line() must not
    // reach into an image someone else now holds.
    QImage image = std::exchange(image_, QImage());
    bits_ = nullptr;
    stride_ = 0;
    image.setColorTable(colourTable(colours));
    return image;
}

// The reference is to the member list, which the next call changes.
const std::vector<RingCell>& ShownRingCells::of(const Disc& disc)
{
    if (disc.firstBodyCell() >= disc.ringCellCount()) {
        cells_.clear();
        return cells_;
    }
    // One look puts every ring cell at a fixed offset from the first.
    const Cell first = disc.ringCell(disc.firstBodyCell()).at;
    // The shift is counted from the previous call: a first body cell gone from row 5 to row 6 in
    // the same column moves every kept cell by (1, 0). That is why firstBodyCell_ is updated on
    // both paths.
    if (disc.lookVersion() == lookVersion_) {
        const Offset moved{std::int16_t(first.row - firstBodyCell_.row), std::int16_t(first.col - firstBodyCell_.col)};
        for (RingCell& r : cells_)
            r.at = r.at + moved;
    } else {
        cells_.clear();
        for (int i = disc.firstBodyCell(); i < disc.ringCellCount(); ++i)
            if (const RingCell r = disc.ringCell(i); r.shown())
                cells_.push_back(r);
        lookVersion_ = disc.lookVersion();
    }
    firstBodyCell_ = first;
    return cells_;
}

bool ringSquaresShow(int cellPixels)
{
    return cellPixels > std::min(ringBorderPixels(ringOutline(RingLook::FrontArc).borderWidth, cellPixels),
                                 ringBorderPixels(ringOutline(RingLook::Rest).borderWidth, cellPixels));
}

void paintModelInks(IndexPicture& picture, const CellGrid& grid, const Disc& disc, const QRect& dirty,
                    const QRect& clip, const PixelGeometry& geometry)
{
    paintModelInks(picture, grid, disc.ringCells(), dirty, clip, geometry);
}

void paintModelInks(IndexPicture& picture, const CellGrid& grid, std::span<const RingCell> rings,
                    const QRect& dirty, const QRect& clip, const PixelGeometry& geometry)
{
    // dirty chooses which cells and ring squares are drawn, while bounds limits the pixels
    // written: a cell that only touches dirty is still drawn whole within bounds.
    const QRect bounds = clip & picture.rect();
    if (bounds.isEmpty())
        return;
    const int px = geometry.cellPixels();
    const int origin = geometry.marginCells() * px;
    const bool bordered = px >= minBorderedCellPixels;
    int firstRow, lastRow, firstCol, lastCol;
    geometry.cellsMeeting(dirty, firstRow, lastRow, firstCol, lastCol);

    // A cell's square is its fill with its border inside it. Row by row: a
    // line of a row of cells is drawn once and copied into the picture, and
    // the lines that cross every cell's inside alike are drawn only once.
    const int rowLeft = origin + firstCol * px;
    // The copied span is cut to bounds, though the line is drawn for all the chosen columns. With
    // px 4, origin 8 and columns 2 to 3 the line covers x 16 to 23; a clip starting at 18 copies
    // from its third byte.
    const int spanLeft = std::max(bounds.left(), rowLeft);
    const int spanRight = std::min(bounds.right(), origin + (lastCol + 1) * px - 1);
    // The line, on the stack when it is short, as an animation's frame's is.
    const std::size_t lineBytes = std::size_t(std::max(0, lastCol - firstCol + 1)) * std::size_t(px);
    std::array<unsigned char, 1024> shortLine;
    std::vector<unsigned char> longLine(lineBytes > shortLine.size() ? lineBytes : 0);
    unsigned char* const drawn = lineBytes > shortLine.size() ? longLine.data() : shortLine.data();
    // Draws line k, from 0 to px - 1, of a row of cells into the buffer, for the chosen columns
    // only.
    const auto drawLine = [&](int row, int k) {
        unsigned char* p = drawn;
        const int rowStart = row * grid.width();
        if (!bordered && px == 1) {
            for (int col = firstCol; col <= lastCol; ++col)
                *p++ = stateInks[grid.state(rowStart + col) & 3];
            return;
        }
        for (int col = firstCol; col <= lastCol; ++col, p += px) {
            const int i = rowStart + col;
            const auto fill = (unsigned char)inkOf(grid.state(i));
            const int w = bordered ? grid.borderWidth(i) : 0;
            constexpr auto border = (unsigned char)Ink::CellBorder;
            if (w == 0) {
                std::fill_n(p, px, fill);
            } else if (k < w || k >= px - w) {
                std::fill_n(p, px, border);
            } else {
                std::fill_n(p, w, border);
                std::fill_n(p + w, px - 2 * w, fill);
                std::fill_n(p + px - w, w, border);
            }
        }
    };
    // Reusing an inside line is right only while no cell's border is wider than this.
    const int widest = bordered ? CellGrid::borderWidth(0) : 0; // every cell's border
    for (int row = firstRow; row <= lastRow && spanLeft <= spanRight; ++row) {
        const int top = origin + row * px;
        // Reset for each row, since the buffer still holds the states of the row before.
        bool holdsInside = false;
        for (int k = std::max(0, bounds.top() - top); k < px && top + k <= bounds.bottom(); ++k) {
            const bool inside = k >= widest && k < px - widest;
            if (!(inside && holdsInside))
                drawLine(row, k);
            holdsInside = inside;
            std::memcpy(picture.line(top + k) + spanLeft, drawn + (spanLeft - rowLeft),
                        std::size_t(spanRight - spanLeft + 1));
        }
    }

    // In the disc's order, each later ring cell in front. A square shows
    // only when it is wider than its border.
    if (!ringSquaresShow(px))
        return;
    const int frontWidth = ringBorderPixels(ringOutline(RingLook::FrontArc).borderWidth, px);
    const int restWidth = ringBorderPixels(ringOutline(RingLook::Rest).borderWidth, px);
    for (const RingCell& r : rings) {
        const QRect square = geometry.ringCellRect(r.at);
        if (r.look == RingLook::Hidden || !square.intersects(dirty))
            continue;
        picture.outline(square, r.look == RingLook::FrontArc ? frontWidth : restWidth, inkOf(r.look), bounds);
    }
}

namespace {

IndexPicture render(const CellGrid& grid, const Disc& disc, const PixelGeometry& geometry, QSize size)
{
    // The background goes in first because the painting touches only cells and rings.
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
    // The same margin and cell size must set both the geometry and the picture's size, or the
    // cells would not fit the image.
    const int margin = disc.marginCells();
    const int cellPixels = pictureCellPixels(grid.size(), margin);
    return render(grid, disc, PixelGeometry(grid, margin, cellPixels), pictureSize(grid.size(), margin, cellPixels));
}

} // namespace disctrace
