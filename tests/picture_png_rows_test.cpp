// PNGs read row by row give the cells Qt's decoded picture gives, on a table
// of PNG's kinds of pixel: greys of 1 to 16 bits, with and without a
// transparent grey, grey with alpha, RGB and RGBA of 8 and 16 bits, RGB
// with a transparent colour, and palettes of 1 to 8 bits with and without
// transparency; samples are many of them near the ink's threshold, where
// rounding 16 bits to 8 decides.
#include "grid/picturecodec.h"
#include "picture/pngrows.h"
#include "picture/qtpicturecodec.h"
#include "seeded_random.h"

#include <QImage>

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace disctrace::testing {
namespace {

struct Kind {
    const char* name;
    int colourType;
    int depth;
    bool transparency;
    bool plainOnly; // only white and blue, opaque
    bool rows = true; // read row by row, not left to Qt
};

int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

void appendBytes(png_structp png, png_bytep data, std::size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A sample of depth bits: anything, or (for 8 and 16 bits) near one half.
unsigned int sampleOf(SeededRandom& rnd, int depth)
{
    const unsigned int top = (1u << depth) - 1;
    if (depth >= 8 && rnd.chance(60))
        return std::min(top, (top / 2) - top / 64 + unsigned(rnd.below(int(top / 32) + 1)));
    return unsigned(rnd.below(int(top) + 1));
}

// paperPercent of the pixels, on average, are the paper: white, opaque.
std::string writePng(const Kind& k, int width, int height, SeededRandom& rnd, bool interlaced = false,
                     int paperPercent = 0)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), k.depth, k.colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int values = 1 << std::min(k.depth, 8);
    const int colours = k.colourType == PNG_COLOR_TYPE_PALETTE ? std::max(2, values - values / 4) : 0;
    if (colours) {
        std::vector<png_color> palette(static_cast<std::size_t>(colours));
        for (png_color& c : palette)
            c = {png_byte(sampleOf(rnd, 8)), png_byte(sampleOf(rnd, 8)), png_byte(sampleOf(rnd, 8))};
        palette[0] = {255, 255, 255};
        palette[1] = {0, 0, 255};
        png_set_PLTE(png, info, palette.data(), colours);
        if (k.transparency) {
            std::vector<png_byte> alpha(std::size_t(std::min(colours, 5)));
            for (png_byte& a : alpha)
                a = png_byte(rnd.chance(30) ? 0 : sampleOf(rnd, 8));
            alpha[0] = 255;
            png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
        }
    } else if (k.transparency) {
        png_color_16 c{};
        c.gray = png_uint_16(rnd.below(1 << std::min(k.depth, 3)));
        c.red = png_uint_16(sampleOf(rnd, k.depth));
        c.green = c.blue = 0;
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    const int channels = channelsOf(k.colourType);
    const std::size_t rowBytes = (std::size_t(width) * std::size_t(channels) * std::size_t(k.depth) + 7) / 8;
    std::vector<std::vector<png_byte>> rows(std::size_t(height), std::vector<png_byte>(rowBytes, 0));
    const unsigned int top = (1u << k.depth) - 1;
    for (auto& row : rows) {
        for (int x = 0; x < width; ++x) {
            const bool blue = rnd.chance(30); // of a picture of blue on white
            const bool paper = paperPercent > 0 && rnd.chance(paperPercent);
            for (int c = 0; c < channels; ++c) {
                unsigned int v = sampleOf(rnd, k.depth);
                if (paper)
                    v = colours ? 0 : top;
                else if (colours)
                    v = unsigned(rnd.below(k.plainOnly ? 2 : colours));
                else if (k.plainOnly)
                    v = blue && c < 2 ? 0 : top;
                else if (k.transparency && k.colourType == PNG_COLOR_TYPE_GRAY && rnd.chance(20))
                    v = unsigned(rnd.below(1 << std::min(k.depth, 3)));
                const std::size_t bit = (std::size_t(x) * std::size_t(channels) + std::size_t(c)) * std::size_t(k.depth);
                if (k.depth == 16) {
                    row[bit / 8] = png_byte(v >> 8);
                    row[bit / 8 + 1] = png_byte(v);
                } else {
                    row[bit / 8] |= png_byte(v << (8 - k.depth - int(bit % 8)));
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The cells as Qt decodes the picture: each pixel in 8-bit ARGB judged.
PictureRead asQtDecodes(const std::string& bytes)
{
    const QImage image =
        QImage::fromData(QByteArray::fromStdString(bytes), "PNG").convertToFormat(QImage::Format_ARGB32);
    PictureRead read;
    read.cells = EdgeCells(GridSize{image.width(), image.height()});
    read.plainBlueOnWhite = true;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            read.plainBlueOnWhite &= p == 0xffffffffu || p == 0xff0000ffu;
            if (isInk(qRed(p), qGreen(p), qBlue(p), qAlpha(p)))
                read.cells.set(y * image.width() + x);
        }
    return read;
}

const Kind kinds[] = {
    {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey 1, transparent", PNG_COLOR_TYPE_GRAY, 1, true, false},
    {"grey 2, transparent", PNG_COLOR_TYPE_GRAY, 2, true, false},
    {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false, false},
    {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"grey 8, transparent", PNG_COLOR_TYPE_GRAY, 8, true, false},
    {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
    {"grey 16, transparent", PNG_COLOR_TYPE_GRAY, 16, true, false},
    {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
    {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"RGB 8, blue on white", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"RGB 8, transparent", PNG_COLOR_TYPE_RGB, 8, true, false},
    {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false, false},
    {"RGB 16, blue on white", PNG_COLOR_TYPE_RGB, 16, false, true},
    {"RGB 16, transparent", PNG_COLOR_TYPE_RGB, 16, true, false, false},
    {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    {"palette 1, blue on white", PNG_COLOR_TYPE_PALETTE, 1, false, true},
    {"palette 2, transparent", PNG_COLOR_TYPE_PALETTE, 2, true, false},
    {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
    {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
    {"palette 8, transparent", PNG_COLOR_TYPE_PALETTE, 8, true, false},
};

TEST(PngRows, GiveTheCellsOfQtsDecodedPictureForEveryKindOfPixel)
{
    SeededRandom rnd(25);
    const QtPictureCodec codec;
    // Narrower than a block of 64 pixels; two blocks and a part, rows
    // beginning inside a word of cells; the same, nearly all paper, so that
    // whole blocks of paper are passed over.
    struct Shape {
        int width, height, paperPercent;
    };
    for (const Shape shape : {Shape{37, 23, 0}, Shape{150, 9, 0}, Shape{150, 9, 97}}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(k.name) + ", " + std::to_string(shape.width) + " x " + std::to_string(shape.height)
                         + ", paper " + std::to_string(shape.paperPercent) + " %");
            const std::string bytes = writePng(k, shape.width, shape.height, rnd, false, shape.paperPercent);
            const PictureRead qt = asQtDecodes(bytes);
            PictureRead rows;
            ASSERT_EQ(readPngRows(bytes, rows), k.rows);
            if (!k.rows)
                continue; // Qt's picture of it holds pixels Qt never wrote
            EXPECT_EQ(rows.cells, qt.cells);
            EXPECT_EQ(rows.plainBlueOnWhite, qt.plainBlueOnWhite);
            EXPECT_EQ(rows.plainBlueOnWhite, k.plainOnly);
            const PictureRead decoded = codec.decode(bytes);
            ASSERT_TRUE(decoded.ok);
            EXPECT_EQ(decoded.cells, qt.cells);
            EXPECT_EQ(decoded.plainBlueOnWhite, qt.plainBlueOnWhite);
        }
    }
}

// An interlaced PNG and a damaged one are left to Qt, which reads the one
// and says why it can't read the other.
TEST(PngRows, LeaveInterlacedAndDamagedPngsToQt)
{
    SeededRandom rnd(26);
    const std::string interlaced = writePng(kinds[10], 19, 17, rnd, true);
    PictureRead read;
    EXPECT_FALSE(readPngRows(interlaced, read));
    const PictureRead decoded = QtPictureCodec().decode(interlaced);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.cells, asQtDecodes(interlaced).cells);

    std::string damaged = writePng(kinds[10], 19, 17, rnd);
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    EXPECT_FALSE(readPngRows(damaged, read));
    EXPECT_EQ(read.cells, PictureRead().cells) << "left as it was";
}

} // namespace
} // namespace disctrace::testing
