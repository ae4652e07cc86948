#pragma once
#include "disc/disc.h"
#include "grid/cellgrid.h"
#include "picture/displaycolours.h"
#include "picture/picture.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace disctrace {

// The few inks a picture of the model is drawn in, each one palette index.
enum class Ink : unsigned char { Background, CellBorder, White, Blue, Green, DarkGreen, FrontArc, Rest };
inline constexpr int inkCount = 8;

// Each ink's colour, 0xRRGGBB, for the picture's colours.
std::array<Rgb, inkCount> inkColours(const PictureColours& colours);

// A picture as one ink a pixel: what paintModel() draws, drawn straight as
// palette indices, with no painter and no colours to convert back. Its
// pixels are an 8-bit palette QImage's, handed out without a copy.
class IndexPicture {
public:
    IndexPicture() = default;
    IndexPicture(QSize size, Ink fill);
    // Moved only: its lines are written through a pointer into pixels it
    // alone holds.
    IndexPicture(IndexPicture&&) = default;
    IndexPicture& operator=(IndexPicture&&) = default;

    QSize size() const { return image_.size(); }
    QRect rect() const { return image_.rect(); }
    bool isNull() const { return image_.isNull(); }
    const unsigned char* line(int y) const { return bits_ + std::ptrdiff_t(y) * stride_; }
    unsigned char* line(int y) { return bits_ + std::ptrdiff_t(y) * stride_; }
    Ink ink(int x, int y) const { return Ink(line(y)[x]); }

    void fill(const QRect& rect, Ink ink);
    // The outline of square, width pixels thick, drawn inside it, only
    // where it meets clip; none on a square no wider than the border.
    void outline(const QRect& square, int width, Ink ink, const QRect& clip);

    // The pixels as an 8-bit palette picture, each ink in its colour.
    QImage toImage(const PictureColours& colours = {}) const&;
    QImage toImage(const PictureColours& colours = {}) &&;

private:
    QImage image_;
    unsigned char* bits_ = nullptr;
    qsizetype stride_ = 0;
};

// Whether a ring cell's square shows at cellPixels a cell: not when it is
// no wider than the borders of every look.
bool ringSquaresShow(int cellPixels);

// Paints the cells and rings that meet dirty as paintModel() does on a
// picture at its own scale, only inside clip; the background is left alone.
void paintModelInks(IndexPicture& picture, const CellGrid& grid, const Disc& disc, const QRect& dirty,
                    const QRect& clip, const PixelGeometry& geometry);
// The same with the ring cells given, in the disc's order.
void paintModelInks(IndexPicture& picture, const CellGrid& grid, std::span<const RingCell> rings,
                    const QRect& dirty, const QRect& clip, const PixelGeometry& geometry);

// The ring cells of a disc that show, in the disc's order (the body ring's
// only ever do), as a disc moving step by step shows them: found anew only
// when its look changed, else the last ones moved as its ring moved.
class ShownRingCells {
public:
    const std::vector<RingCell>& of(const Disc& disc);

private:
    std::uint64_t lookVersion_ = 0;
    Cell firstBodyCell_{};
    std::vector<RingCell> cells_;
};

// The whole canvas, as renderPicture() draws it.
IndexPicture renderIndexPicture(const CellGrid& grid, const Disc& disc);
// The whole image and its margin at the scale of pictures of a run, as
// renderRunPicture() draws it.
IndexPicture renderRunIndexPicture(const CellGrid& grid, const Disc& disc);

} // namespace disctrace
