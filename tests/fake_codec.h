/*
 * Turns grids of cells into text and back in memory, so a test can make a picture, hand over its
 * bytes and compare what returns. encode passes its cells to picture, and decode accepts that text
 * again within the side limit. readHeader and decode both compare the whole first line before they
 * read the two numbers after it.
 */
#pragma once
#include "grid/picturecodec.h"

#include <sstream>
#include <string>

namespace disctrace {

// Pictures for tests without QtGui, as plain PBM text: "P1", the width and
// the height, then one 0 or 1 a pixel, row by row. encode writes that form
// in every format. A picture whose header line is "P1 foreign" reads as one the
// program did not write.
class FakePictureCodec : public PictureCodec {
public:
    PictureHeader readHeader(std::string_view head) const override
    {
        PictureHeader header;
        std::istringstream in{std::string(head)};
        std::string magic;
        std::getline(in, magic);
        if (magic != "P1" && magic != "P1 foreign")
            return header;
        header.format = "pbm";
        GridSize size{0, 0};
        // Both numbers must parse before size is set; a head cut off earlier still reports the pbm
        // format. The range is left to decode.
        if (in >> size.width >> size.height)
            header.size = size;
        return header;
    }

    PictureRead decode(const std::string& bytes, int maxSide = GridSize::maxSide) const override
    {
        PictureRead read;
        std::istringstream in(bytes);
        std::string magic;
        std::getline(in, magic);
        if (magic != "P1" && magic != "P1 foreign") {
            read.notAPicture = true;
            read.failure = Failure::ofSystem("not a picture");
            return read;
        }
        GridSize size{0, 0};
        if (!(in >> size.width >> size.height) || size.width < 1 || size.height < 1) {
            read.failure = Failure::ofSystem("not a picture");
            return read;
        }
        // Checked before the cells are created, so an oversized header never sizes the grid.
        if (!size.isValid() || size.width > maxSide || size.height > maxSide) {
            read.failure = Failure::ofSystem("too large");
            read.tooLargeSize = size;
            return read;
        }
        read.cells = EdgeCells(size);
        for (int i = 0; i < size.cellCount(); ++i) {
            char pixel = 0;
            // Reading a char skips white space, so "0 1" and "01" give the same two pixels. On
            // failure, read.cells keeps the pixels already set.
            if (!(in >> pixel) || (pixel != '0' && pixel != '1')) {
                read.failure = Failure::ofSystem("cut short");
                return read;
            }
            read.cells.set(i, pixel == '1');
        }
        read.ok = true;
        read.plainBlueOnWhite = magic == "P1";
        return read;
    }

    std::string encode(const EdgeCells& cells, PictureFormat) const override { return picture(cells); }

    static std::string picture(const EdgeCells& cells, bool foreign = false)
    {
        std::string text = foreign ? "P1 foreign\n" : "P1\n";
        text += std::to_string(cells.width()) + " " + std::to_string(cells.height()) + "\n";
        for (int i = 0; i < cells.cellCount(); ++i) {
            text += cells.test(i) ? '1' : '0';
            // With width 3, i = 2 gives 3 % 3 == 0 and ends the row.
            text += (i + 1) % cells.width() == 0 ? '\n' : ' ';
        }
        return text;
    }
};

} // namespace disctrace
