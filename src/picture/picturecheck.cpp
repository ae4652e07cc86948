#include "picture/picturecheck.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace disctrace {

namespace {

// The bytes as unsigned numbers, read past the end as nothing.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    bool has(std::size_t pos, std::size_t count) const { return pos <= size() && count <= size() - pos; }
    unsigned at(std::size_t pos) const { return static_cast<unsigned char>(bytes_[pos]); }
    std::uint32_t bigEndian32(std::size_t pos) const
    {
        return std::uint32_t(at(pos)) << 24 | std::uint32_t(at(pos + 1)) << 16 | std::uint32_t(at(pos + 2)) << 8
               | at(pos + 3);
    }
    unsigned bigEndian16(std::size_t pos) const { return at(pos) << 8 | at(pos + 1); }
    unsigned littleEndian16(std::size_t pos) const { return at(pos) | at(pos + 1) << 8; }
    std::uint32_t littleEndian32(std::size_t pos) const
    {
        return littleEndian16(pos) | std::uint32_t(littleEndian16(pos + 2)) << 16;
    }
    std::string_view text(std::size_t pos, std::size_t count) const { return bytes_.substr(pos, count); }

private:
    std::string_view bytes_;
};

constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";

// ---- PNG: a signature, then chunks of a length, a type, the data, a CRC.

Failure pngProblem(const Bytes& b)
{
    std::size_t pos = pngSignature.size();
    while (b.has(pos, 8)) {
        const std::uint32_t length = b.bigEndian32(pos);
        if (!b.has(pos + 8, std::size_t(length) + 4)) {
            Failure tooLong = Failure::of(FailureReason::PngChunkTooLong, length);
            tooLong.part = std::string(b.text(pos + 4, 4));
            return tooLong;
        }
        if (b.text(pos + 4, 4) == "IEND")
            return {};
        pos += 12 + std::size_t(length);
    }
    return Failure::of(FailureReason::PngWithoutEnd);
}

// ---- JPEG: markers, most followed by a segment of a given length; after
// a scan's header, its entropy-coded data up to the next marker.

bool isStandalone(unsigned marker) { return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7); }

bool isFrameHeader(unsigned marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Walks the segments; calls frame(pos) at each frame header's length. The
// problem found, or empty once EOI is reached.
template <class Frame>
Failure walkJpeg(const Bytes& b, Frame frame)
{
    std::size_t pos = 2;
    int scans = 0;
    for (;;) {
        // Bytes between segments are skipped as libjpeg skips them.
        while (pos < b.size() && b.at(pos) != 0xff)
            ++pos;
        while (pos < b.size() && b.at(pos) == 0xff)
            ++pos;
        if (pos >= b.size())
            return Failure::of(FailureReason::JpegWithoutEnd);
        const unsigned marker = b.at(pos++);
        if (marker == 0xd9)
            return {};
        if (isStandalone(marker))
            continue;
        if (!b.has(pos, 2) || !b.has(pos, b.bigEndian16(pos)))
            return Failure::of(FailureReason::JpegSegmentPastEnd);
        const unsigned length = b.bigEndian16(pos);
        if (length < 2)
            return Failure::of(FailureReason::JpegSegmentLength, length);
        if (isFrameHeader(marker) && !frame(pos))
            return {};
        pos += length;
        if (marker != 0xda)
            continue;
        if (++scans > maxJpegScans)
            return Failure::of(FailureReason::JpegTooManyScans, 0, maxJpegScans);
        // The scan's data: a 0xff is a marker unless a 0 or a restart follows.
        for (;; ++pos) {
            if (!b.has(pos, 2))
                return Failure::of(FailureReason::JpegWithoutEnd);
            const unsigned next = b.at(pos + 1);
            if (b.at(pos) == 0xff && next != 0 && next != 0xff && !isStandalone(next))
                break;
        }
    }
}

std::optional<GridSize> jpegSize(const Bytes& b)
{
    std::optional<GridSize> size;
    (void)walkJpeg(b, [&](std::size_t pos) { // only the size is wanted here
        if (b.has(pos, 7))
            size = GridSize{int(b.bigEndian16(pos + 5)), int(b.bigEndian16(pos + 3))};
        return false; // the first frame header is the size
    });
    return size;
}

// ---- BMP: a file header, an information header, then the pixels, plain
// rows padded to 4 bytes or run-length encoded.

constexpr std::size_t bmpFileHeader = 14;

struct BmpHeader {
    std::int64_t width = 0, height = 0; // the height negative for rows top down
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t dataOffset = 0;
};

std::optional<BmpHeader> bmpHeader(const Bytes& b)
{
    if (!b.has(0, bmpFileHeader + 4))
        return std::nullopt;
    BmpHeader h;
    h.dataOffset = b.littleEndian32(10);
    const std::uint32_t infoSize = b.littleEndian32(bmpFileHeader);
    if (infoSize == 12 && b.has(bmpFileHeader, 12)) { // the old OS/2 header
        h.width = b.littleEndian16(18);
        h.height = b.littleEndian16(20);
        h.bitsPerPixel = b.littleEndian16(24);
        return h;
    }
    if (infoSize < 40 || !b.has(bmpFileHeader, 40))
        return std::nullopt;
    h.width = std::int32_t(b.littleEndian32(18));
    h.height = std::int32_t(b.littleEndian32(22));
    h.bitsPerPixel = b.littleEndian16(28);
    h.compression = b.littleEndian32(30);
    return h;
}

enum BmpCompression : std::uint32_t { BmpRgb = 0, BmpRle8 = 1, BmpRle4 = 2, BmpBitFields = 3, BmpAlphaBitFields = 6 };

// Run-length pixels end with the end-of-bitmap code, 0 then 1.
Failure bmpRunsProblem(const Bytes& b, std::size_t pos, bool fourBits)
{
    while (b.has(pos, 2)) {
        const unsigned count = b.at(pos), code = b.at(pos + 1);
        pos += 2;
        if (count != 0 || code == 0) // a run, or the end of a row
            continue;
        if (code == 1)
            return {};
        const std::size_t skip = code == 2 ? 2 : fourBits ? (code + 1) / 2 : code; // a move, or pixels as they are
        pos += skip + (code == 2 ? 0 : skip & 1); // pixels as they are padded to 2 bytes
    }
    return Failure::of(FailureReason::BmpInsidePixels);
}

Failure bmpProblem(const Bytes& b)
{
    const std::optional<BmpHeader> h = bmpHeader(b);
    if (!h)
        return Failure::of(FailureReason::BmpInsideHeader);
    if (h->dataOffset > b.size())
        return Failure::of(FailureReason::BmpBeforePixels);
    if (h->compression == BmpRle8 || h->compression == BmpRle4)
        return bmpRunsProblem(b, h->dataOffset, h->compression == BmpRle4);
    if (h->compression != BmpRgb && h->compression != BmpBitFields && h->compression != BmpAlphaBitFields)
        return {}; // no pixels Qt reads: its decoder refuses them
    if (h->width <= 0 || h->height == 0 || h->bitsPerPixel == 0 || h->bitsPerPixel > 32)
        return {}; // no picture: its decoder refuses it
    const std::int64_t rowBytes = (h->width * h->bitsPerPixel + 31) / 32 * 4;
    const std::int64_t rows = std::llabs(h->height);
    const std::int64_t present = std::int64_t(b.size() - h->dataOffset);
    // Divided, not multiplied: a claimed size may be beyond any product.
    if (present / rowBytes < rows)
        return Failure::of(FailureReason::BmpRows, present / rowBytes, rows);
    return {};
}

// ---- XBM: C text, "#define NAME_width W" and "_height H", then the bytes of
// the pixels as hexadecimal numbers between braces.

std::optional<std::int64_t> xbmDefine(std::string_view text, std::string_view suffix)
{
    for (std::size_t at = text.find("#define"); at != std::string_view::npos; at = text.find("#define", at + 1)) {
        const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, lineEnd - at);
        const std::size_t name = line.find(suffix);
        if (name == std::string_view::npos)
            continue;
        std::int64_t value = 0;
        bool digits = false;
        for (char c : line.substr(name + suffix.size()))
            if (c >= '0' && c <= '9') {
                value = std::min<std::int64_t>(value * 10 + (c - '0'), 1 << 30);
                digits = true;
            } else if (digits) {
                break;
            }
        if (digits)
            return value;
    }
    return std::nullopt;
}

Failure xbmProblem(std::string_view text)
{
    const std::optional<std::int64_t> width = xbmDefine(text, "_width"), height = xbmDefine(text, "_height");
    const std::size_t open = text.find('{');
    if (!width || !height || open == std::string_view::npos)
        return {}; // no picture: its decoder refuses it
    const std::int64_t wanted = (*width + 7) / 8 * *height;
    std::int64_t values = 0;
    for (std::size_t at = text.find("0x", open); at != std::string_view::npos && values < wanted;
         at = text.find("0x", at + 2))
        ++values;
    if (values < wanted)
        return Failure::of(FailureReason::XbmBytes, values, wanted);
    return {};
}

// ---- GIF: a header and a screen, then extensions and images, each of
// sub-blocks ending with an empty one, then the trailer.

std::size_t colourTableBytes(unsigned flags) { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0; }

// How many pixels the LZW codes of an image's data make, counted up to
// `wanted`: the decoder's string lengths only, no pixels. Codes are read
// lowest bit first; a code past the next one the table would make is
// damage, and ends the count.
std::int64_t gifPixels(const std::string& data, unsigned minimumCodeSize, std::int64_t wanted)
{
    if (minimumCodeSize < 1 || minimumCodeSize > 11)
        return 0;
    const unsigned clear = 1u << minimumCodeSize, end = clear + 1;
    std::vector<std::int64_t> lengths(4096, 1);
    unsigned codeSize = minimumCodeSize + 1, next = end + 1;
    int previous = -1;
    std::int64_t pixels = 0;
    std::size_t bit = 0;
    while (pixels < wanted && bit + codeSize <= data.size() * 8) {
        unsigned code = 0;
        for (unsigned k = 0; k < codeSize; ++k, ++bit)
            code |= unsigned(static_cast<unsigned char>(data[bit / 8]) >> (bit % 8) & 1u) << k;
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end || (previous < 0 && code > clear) || code > next)
            break;
        if (previous < 0) {
            pixels += 1;
        } else {
            const std::int64_t length = code < next ? lengths[code] : lengths[std::size_t(previous)] + 1;
            pixels += length;
            if (next < 4096) {
                lengths[next] = lengths[std::size_t(previous)] + 1;
                if (++next == 1u << codeSize && codeSize < 12)
                    ++codeSize;
            }
        }
        previous = int(code);
    }
    return pixels;
}

Failure gifProblem(const Bytes& b)
{
    const Failure ends = Failure::of(FailureReason::GifWithoutTrailer);
    if (!b.has(0, 13))
        return ends;
    std::size_t pos = 13 + colourTableBytes(b.at(10));
    // The first image, the one decoded: the pixels of its data counted.
    std::optional<std::int64_t> firstPixels;
    unsigned minimumCodeSize = 0;
    std::string data;
    for (;;) {
        if (!b.has(pos, 1))
            return ends;
        const unsigned kind = b.at(pos);
        if (kind == 0x3b)
            break;
        const bool first = kind == 0x2c && !firstPixels;
        if (kind == 0x21) {
            pos += 2;
        } else if (kind == 0x2c) {
            if (!b.has(pos, 10))
                return ends;
            if (first)
                firstPixels = std::int64_t(b.littleEndian16(pos + 5)) * b.littleEndian16(pos + 7);
            pos += 10 + colourTableBytes(b.at(pos + 9)); // the descriptor and its colours
            if (!b.has(pos, 1))
                return ends;
            minimumCodeSize = first ? b.at(pos) : minimumCodeSize;
            ++pos;
        } else {
            return Failure::of(FailureReason::GifUnknownBlock);
        }
        for (;;) {
            if (!b.has(pos, 1) || !b.has(pos + 1, b.at(pos)))
                return ends;
            const unsigned count = b.at(pos);
            if (first)
                data.append(b.text(pos + 1, count));
            pos += 1 + count;
            if (count == 0)
                break;
        }
    }
    if (firstPixels) {
        const std::int64_t made = gifPixels(data, minimumCodeSize, *firstPixels);
        if (made < *firstPixels)
            return Failure::of(FailureReason::GifPixels, made, *firstPixels);
    }
    return {};
}

// ---- PBM, PGM, PPM: "P" and a digit, then the width and the height as
// decimal text, between white space and comments.

std::optional<GridSize> netpbmSize(const Bytes& b)
{
    std::size_t pos = 2;
    int sides[2] = {0, 0};
    for (int& side : sides) {
        for (;;) {
            while (pos < b.size() && (b.at(pos) == ' ' || (b.at(pos) >= '\t' && b.at(pos) <= '\r')))
                ++pos;
            if (pos < b.size() && b.at(pos) == '#') {
                while (pos < b.size() && b.at(pos) != '\n' && b.at(pos) != '\r')
                    ++pos;
                continue;
            }
            break;
        }
        if (pos >= b.size() || b.at(pos) < '0' || b.at(pos) > '9')
            return std::nullopt;
        std::int64_t value = 0;
        for (; pos < b.size() && b.at(pos) >= '0' && b.at(pos) <= '9'; ++pos)
            value = std::min<std::int64_t>(value * 10 + (b.at(pos) - '0'), 1 << 30);
        side = int(value);
    }
    return GridSize{sides[0], sides[1]};
}

} // namespace

std::optional<GridSize> headerSizeOf(std::string_view bytes, std::string_view format)
{
    const Bytes b(bytes);
    if (format == "png") {
        if (!b.has(0, 24) || b.text(12, 4) != "IHDR")
            return std::nullopt;
        const auto side = [&](std::size_t pos) { return int(std::min<std::uint32_t>(b.bigEndian32(pos), 1u << 30)); };
        return GridSize{side(16), side(20)};
    }
    if (format == "jpeg")
        return jpegSize(b);
    if (format == "bmp") {
        const std::optional<BmpHeader> h = bmpHeader(b);
        if (!h)
            return std::nullopt;
        return GridSize{int(std::min<std::int64_t>(std::llabs(h->width), 1 << 30)),
                        int(std::min<std::int64_t>(std::llabs(h->height), 1 << 30))};
    }
    if (format == "gif") {
        if (!b.has(0, 10))
            return std::nullopt;
        return GridSize{int(b.littleEndian16(6)), int(b.littleEndian16(8))};
    }
    if (format == "pbm" || format == "pgm" || format == "ppm")
        return netpbmSize(b);
    if (format == "xbm") {
        const std::optional<std::int64_t> width = xbmDefine(bytes, "_width"), height = xbmDefine(bytes, "_height");
        if (width && height)
            return GridSize{int(*width), int(*height)};
    }
    return std::nullopt;
}

Failure structureProblem(std::string_view bytes, std::string_view format)
{
    const Bytes b(bytes);
    if (format == "png")
        return pngProblem(b);
    if (format == "jpeg")
        return walkJpeg(b, [](std::size_t) { return true; });
    if (format == "bmp")
        return bmpProblem(b);
    if (format == "gif")
        return gifProblem(b);
    if (format == "xbm")
        return xbmProblem(bytes);
    return {};
}

} // namespace disctrace
