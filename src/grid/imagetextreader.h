#pragma once
#include "grid/cellgrid.h"
#include "grid/imageformat.h"

#include <bitset>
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

    std::bitset<CellGrid::cellCount> seen_;
    LineValueReader reader_;
    int lines_ = 0;
    bool inLine_ = false;
    bool afterCr_ = false;
    bool stopped_ = false;
};

} // namespace disctrace
