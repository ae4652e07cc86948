#pragma once
#include "grid/edgecells.h"

#include <optional>
#include <string>
#include <string_view>

namespace disctrace {

// Whether a pixel is a path cell: its colour laid over white paper has a
// luma (Rec. 709) below one half. Components and alpha 0..255.
bool isInk(int red, int green, int blue, int alpha = 255);

// A picture read as an image: one cell a pixel.
struct PictureRead {
    bool ok = false;
    std::string error; // why it could not be read, when not ok
    EdgeCells cells;   // the path cells, at the picture's size
    // Every pixel exactly blue (0,0,255) or white, opaque: a picture such
    // as the program writes.
    bool plainBlueOnWhite = false;
};

// The formats the program writes its pictures in: blue on white, one pixel
// a cell.
enum class PictureFormat { Png, Bmp, Ppm };

// Reads and writes pictures. Pictures need QtGui, which the core does
// without, so the program gives the model one.
class PictureCodec {
public:
    virtual ~PictureCodec() = default;
    // Any picture the codec reads (PNG, JPEG, BMP, PPM, ...). One larger
    // than GridSize::maxSide a side is refused without being decoded.
    virtual PictureRead decode(const std::string& bytes) const = 0;
    // A picture of W x H pixels in that format: blue (0,0,255) for the edge
    // cells, white elsewhere. Empty when it can't be made.
    virtual std::string encode(const EdgeCells& cells, PictureFormat format) const = 0;
    std::string encodePng(const EdgeCells& cells) const { return encode(cells, PictureFormat::Png); }
};

// The suffixes of the pictures the folder's list shows, as ".png".
inline constexpr std::string_view pictureSuffixes[] = {".png", ".jpg", ".bmp", ".ppm"};
// Whether text ends in suffix, a suffix in lower case, in any case: ".png"
// ends "a.PNG".
bool endsWithInAnyCase(std::string_view text, std::string_view suffix);
// A name ending in one of them, in any case ("a.PNG" too).
bool isPictureFileName(std::string_view fileName);
// The format a picture file of that name is written back in, by its suffix
// in any case; none for a JPEG, which can't hold blue on white exactly, and
// for any name that is no picture's.
std::optional<PictureFormat> writableFormatOf(std::string_view fileName);

struct FileBytes;
struct ImageRead;
// A picture file as a reload reads it: opened and every path cell read, or
// not opened with the reason (unreadable, not a picture, too large). No
// codec: no picture can be read.
ImageRead readPicture(const FileBytes& file, const PictureCodec* codec);

} // namespace disctrace
