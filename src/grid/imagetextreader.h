#pragma once
#include "grid/cellgrid.h"
#include "grid/imageformat.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace disctrace {

struct ImageRead;

// Reads an image file's bytes as they come, in blocks of any size, one
// number reader per line, so lines of any length cost no memory. CR LF, a
// lone CR and a lone LF all end a line; the first value outside 0..399 ends
// the reading.
class ImageTextReader {
public:
    // false once the reading has ended: no more bytes are wanted.
    bool feed(std::string_view block);
    // The bytes are all read: a last line without a line end counts too.
    void endOfBytes();
    // Gives read its cells, lines and whether a value ended the reading.
    void finish(ImageRead& read) const;

private:
    bool endLine();
    // A whole line at p as the program writes it, " <index> \r\n", read at
    // once; returns where the next line begins, or nullptr for any other
    // line, which is read byte by byte.
    const char* ownLine(const char* p, const char* end);
    void see(int cell) { seen_[std::size_t(cell) / 64] |= std::uint64_t(1) << (cell % 64); }

    // Each cell read, once: a bit per cell, whose set bits give the cells
    // in ascending order at the cost of the cells read, not of the grid.
    std::array<std::uint64_t, (GridSize::textCellCount + 63) / 64> seen_{};
    LineValueReader reader_;
    int lines_ = 0;
    bool inLine_ = false;
    bool afterCr_ = false;
    bool stopped_ = false;
};

} // namespace disctrace
