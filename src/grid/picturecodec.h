#pragma once
#include "grid/edgecells.h"
#include "grid/failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace disctrace {

// Whether a pixel is a path cell: its colour laid over white paper has a
// luma (Rec. 709) below one half. Components and alpha 0..255.
bool isInk(int red, int green, int blue, int alpha = 255);

// A picture read as an image: one cell a pixel.
struct [[nodiscard]] PictureRead {
    bool ok = false;
    Failure failure;   // why it could not be read, when not ok
    EdgeCells cells;   // the path cells, at the picture's size
    // Every pixel exactly blue (0,0,255) or white, opaque: a picture such
    // as the program writes.
    bool plainBlueOnWhite = false;
    // Not ok because the bytes are of no format the codec reads.
    bool notAPicture = false;
    // Not ok because its header claims this size, larger than the largest
    // allowed a side: nothing was decoded.
    std::optional<GridSize> tooLargeSize;
};

// What a picture's first bytes tell, before any decoding.
struct [[nodiscard]] PictureHeader {
    // Its format as Qt names it ("png", "jpeg", "bmp", "gif", "pbm", "pgm",
    // "ppm", "xbm", "tiff", "webp"); empty when the bytes are none of these.
    std::string format;
    std::optional<GridSize> size; // when the header says it, sides of any size
    bool isPicture() const { return !format.empty(); }
};

// The formats the program writes its pictures in: blue on white, one pixel
// a cell.
enum class PictureFormat { Png, Bmp, Ppm };

// Reads and writes pictures. Pictures need QtGui, which the core does
// without, so the program gives the model one.
class PictureCodec {
public:
    virtual ~PictureCodec() = default;
    // The format and the size of the picture that head begins, judged
    // without decoding; head may be the first bytes of a larger file.
    virtual PictureHeader readHeader(std::string_view head) const = 0;
    // Any picture the codec reads (the formats of PictureHeader). One
    // larger than maxSide a side (at most GridSize::maxSide), or of more
    // bytes than pictureFileLimit allows for its size, is refused without
    // being decoded; so is one that its format's structure shows cut short
    // or built to cost a decoder more than its size.
    virtual PictureRead decode(const std::string& bytes, int maxSide = GridSize::maxSide) const = 0;
    // A picture of W x H pixels in that format: blue (0,0,255) for the edge
    // cells, white elsewhere. Empty when it can't be made.
    virtual std::string encode(const EdgeCells& cells, PictureFormat format) const = 0;
    std::string encodePng(const EdgeCells& cells) const { return encode(cells, PictureFormat::Png); }
};

// The most bytes a picture file may hold: 4 a pixel of the size its header
// claims and 1 MB more, never more than maxPictureFileBytes; a size not
// known from the header allows that most.
inline constexpr std::int64_t maxPictureFileBytes = std::int64_t(128) << 20;
std::int64_t pictureFileLimit(std::optional<GridSize> size);
// Why a file of fileBytes is refused for a picture of that size, or none
// when it is within pictureFileLimit.
Failure pictureFileSizeProblem(std::int64_t fileBytes, std::optional<GridSize> size);

// A name ending ".txt" or ".dat" in any case: a text image, read as one
// whatever it holds. Every other file is read by its content, as a picture.
bool isTextImageName(std::string_view fileName);

// The suffixes a picture's name may end in, as ".png": a name typed or
// recorded with one names that picture itself, not a text image.
inline constexpr std::string_view pictureSuffixes[] = {".png", ".jpg", ".jpeg", ".bmp", ".ppm", ".pgm", ".pbm",
                                                        ".gif", ".xbm", ".tif", ".tiff", ".webp"};
// Whether text ends in suffix, a suffix in lower case, in any case: ".png"
// ends "a.PNG".
bool endsWithInAnyCase(std::string_view text, std::string_view suffix);
// A name ending in one of them, in any case ("a.PNG" too).
bool isPictureFileName(std::string_view fileName);
// The name without its picture suffix, when it has one: "cup" of "cup.jpeg"
// and of "cup", the stem its PNG of Save As is named after.
std::string pictureStemOf(const std::string& fileName);
// The format a picture file of that name is written back in, by its suffix
// in any case; none for a JPEG, which can't hold blue on white exactly, and
// for any name that is no picture's.
std::optional<PictureFormat> writableFormatOf(std::string_view fileName);

struct FileBytes;
struct ImageRead;
struct HeadJudgement;
// A picture file as a reload reads it: opened and every path cell read, or
// not opened with the reason (unreadable, not a picture, too large). No
// codec: no picture can be read. A picture larger than maxSide a side but
// no larger than GridSize::maxSide is opened at its size with no cells, so
// that the caller can say it is too large for it.
ImageRead readPicture(const FileBytes& file, const PictureCodec* codec, int maxSide = GridSize::maxSide);
// Judges a picture file from its first bytes before the rest is read: no
// picture, or more bytes than its header's size allows, is refused unread.
HeadJudgement judgePictureHead(const PictureCodec* codec, std::string_view head, std::int64_t fileBytes);

} // namespace disctrace
