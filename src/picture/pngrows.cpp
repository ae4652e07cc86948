#include "picture/pngrows.h"

#include "picture/byteruns.h"

#include <QSysInfo>

#include <png.h>

#include <array>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace disctrace {

namespace {

struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, std::size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->size - source->at < length)
        png_error(png, "cut short");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void onWarning(png_structp png, png_const_charp) { *static_cast<bool*>(png_get_error_ptr(png)) = true; }

// Qt's rounding of a 16-bit sample to 8 bits.
constexpr int eightBits(unsigned int sample) { return int((sample - (sample >> 8) + 0x80) >> 8); }

constexpr bool isPlain(int r, int g, int b, int a) { return a == 255 && ((r == 255 && g == 255 && b == 255) || (r == 0 && g == 0 && b == 255)); }

// What each value of a one-byte pixel shows, for palettes and greys.
struct Table {
    std::array<bool, 256> ink{}, plain{};
    int paper = -1; // the first value that is plain and no ink, if any
    void put(int value, int r, int g, int b, int a)
    {
        ink[std::size_t(value)] = isInk(r, g, b, a);
        plain[std::size_t(value)] = isPlain(r, g, b, a);
    }
    void findPaper()
    {
        for (int v = 0; v < 256 && paper < 0; ++v)
            if (plain[std::size_t(v)] && !ink[std::size_t(v)])
                paper = v;
    }
};

enum class Rows { OneByte, Rgba8, Rgba16, LeftToQt };

// What the rows hold once libpng's transforms are set: palette indices and
// greys as they are (their table says what each shows), anything else as
// RGBA of 8 or 16 bits a sample. Greys of 16 bits and the rest are RGBA, as
// Qt reads them.
Rows setUp(png_structp png, png_infop info, Table& table)
{
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    const bool hasTrns = png_get_tRNS(png, info, &transAlpha, &transCount, &transColour) != 0;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int colours = 0;
        png_get_PLTE(png, info, &palette, &colours);
        // An index past the palette names no colour: neither ink nor plain.
        for (int i = 0; i < colours && i < 256; ++i)
            table.put(i, palette[i].red, palette[i].green, palette[i].blue,
                      hasTrns && transAlpha && i < transCount ? transAlpha[i] : 255);
        png_set_packing(png);
        return Rows::OneByte;
    }
    if (type == PNG_COLOR_TYPE_GRAY && depth <= 8) {
        const int values = 1 << depth;
        for (int v = 0; v < values; ++v) {
            const int c = v * 255 / (values - 1);
            table.put(v, c, c, c, 255);
        }
        // The transparent grey, when it is one of the values.
        if (hasTrns && transColour && transColour->gray < values)
            table.put(transColour->gray, 0, 0, 0, 0);
        png_set_packing(png);
        return Rows::OneByte;
    }
    // Qt reads 16-bit RGB with a transparent colour as RGBA it never
    // expanded to: only Qt gives Qt's picture of that.
    if (depth == 16 && type == PNG_COLOR_TYPE_RGB && hasTrns)
        return Rows::LeftToQt;
    png_set_expand(png);
    if (!(type & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !hasTrns)
        png_set_add_alpha(png, depth == 16 ? 0xffff : 0xff, PNG_FILLER_AFTER);
    return depth == 16 ? Rows::Rgba16 : Rows::Rgba8;
}

void judgeOneByte(const unsigned char* row, int width, int rowStart, const Table& table, EdgeCells& cells, bool& plain)
{
    const auto judge = [&](int x) {
        const unsigned char value = row[x];
        plain &= table.plain[value];
        if (table.ink[value])
            cells.set(rowStart + x);
    };
    // Paper is nearly every pixel, and changes nothing: a block of 64 pixels
    // all paper is passed over, eight compared at a time. Any other block is
    // judged whole, its ink gathered into the 64 bits of its cells, with no
    // branch a pixel, however much of it is ink.
    int x = 0;
    for (; width - x >= 64; x += 64) {
        if (table.paper >= 0 && sameRun(row + x, (unsigned char)table.paper, 64) == 64)
            continue;
        std::uint64_t ink = 0;
        bool blockPlain = true;
        for (int k = 0; k < 64; ++k) {
            const unsigned char value = row[x + k];
            ink |= std::uint64_t(table.ink[value]) << k;
            blockPlain &= table.plain[value];
        }
        plain &= blockPlain;
        cells.setBits(std::size_t(rowStart + x), ink);
    }
    for (; x < width; ++x)
        judge(x);
}

template <int Bytes>
void judgeRgba(const unsigned char* row, int width, int rowStart, EdgeCells& cells, bool& plain)
{
    const auto sample = [](const unsigned char* p) {
        if constexpr (Bytes == 1)
            return int(*p);
        else
            return eightBits((unsigned(p[0]) << 8) | p[1]);
    };
    for (int x = 0; x < width; ++x, row += 4 * Bytes) {
        const int r = sample(row), g = sample(row + Bytes), b = sample(row + 2 * Bytes), a = sample(row + 3 * Bytes);
        if ((r & g & b & a) == 255) // the paper, nearly every pixel
            continue;
        plain &= isPlain(r, g, b, a);
        if (isInk(r, g, b, a))
            cells.set(rowStart + x);
    }
}

// The rows into cells. Nothing here outlives a jump back from libpng's
// errors but what the caller holds.
bool decode(png_structp png, png_infop info, Source& source, std::vector<unsigned char>& row, EdgeCells& cells,
            bool& plain)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, readBytes);
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return false;
    const int width = int(png_get_image_width(png, info)), height = int(png_get_image_height(png, info));
    if (width <= 0 || height <= 0 || width > GridSize::maxSide || height > GridSize::maxSide)
        return false;
    Table table;
    const Rows rows = setUp(png, info, table);
    if (rows == Rows::LeftToQt)
        return false;
    table.findPaper();
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    cells = EdgeCells(GridSize{width, height});
    for (int y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        const int rowStart = y * width;
        switch (rows) {
        case Rows::OneByte:
            judgeOneByte(row.data(), width, rowStart, table, cells, plain);
            break;
        case Rows::Rgba8:
            judgeRgba<1>(row.data(), width, rowStart, cells, plain);
            break;
        case Rows::Rgba16:
            judgeRgba<2>(row.data(), width, rowStart, cells, plain);
            break;
        case Rows::LeftToQt:
            break;
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

QImage decodePng(std::string_view bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return {};
    // QImage's ARGB32 is B, G, R, A in memory on a little-endian machine.
    png.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull() || !png_image_finish_read(&png, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

bool readPngRows(std::string_view bytes, PictureRead& read)
{
    bool warned = false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &warned, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    std::vector<unsigned char> row;
    EdgeCells cells;
    bool plain = true;
    const bool decoded = info && decode(png, info, source, row, cells, plain);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded || warned)
        return false;
    read.cells = std::move(cells);
    read.plainBlueOnWhite = plain;
    return true;
}

} // namespace disctrace
