// The program's pictures through Qt: which pixels of real PNG, JPEG, BMP and
// PPM files are path cells, the pictures refused and why, and the PNG the
// program writes read back.
#include "picture/qtpicturecodec.h"
#include "texts/messages.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace disctrace;

namespace {

const QtPictureCodec codec;

// Writes the image to memory, where no file name suggests a format, so the format must be given. A
// quality of -1 leaves the choice to Qt. A failed write is reported but does not stop the test;
// the bytes are then whatever was written.
std::string saved(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes.toStdString();
}

// One pixel of each colour in a row, as 32-bit pixels with alpha.
QImage trueColourRow(const std::vector<QRgb>& colours)
{
    // ARGB32 is not premultiplied, so a pixel of alpha 0 keeps its red, green and blue, and
    // transparent white and transparent black stay different inputs.
    QImage image(int(colours.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, colours[std::size_t(x)]);
    return image;
}

// The same row as a palette picture, its palette the colours.
QImage paletteRow(const std::vector<QRgb>& colours)
{
    QImage image(int(colours.size()), 1, QImage::Format_Indexed8);
    // The table has to be set before the pixels: Qt refuses an index that lies outside it.
    // Eight-bit indices also limit a row to 256 colours. Equal colours keep separate entries, so
    // pixel x always has index x.
    image.setColorTable(QList<QRgb>(colours.begin(), colours.end()));
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, uint(x));
    return image;
}

// The row saved as a true-colour PNG and as a palette PNG, which Qt reads
// back in different forms.
struct Form {
    const char* name;
    std::string png;
};
std::vector<Form> pngForms(const std::vector<QRgb>& colours)
{
    return {{"TrueColour", saved(trueColourRow(colours), "PNG")}, {"Palette", saved(paletteRow(colours), "PNG")}};
}

// Indices run row by row: column x of row y is y * width + x.
EdgeCells cellsOf(GridSize size, const std::vector<int>& indices)
{
    EdgeCells cells(size);
    for (int i : indices)
        cells.set(i);
    return cells;
}

// ---- Which pixels are path cells -------------------------------------------

struct PixelCase {
    const char* name;
    QRgb colour;
    bool ink;
};

// The pairs close in on the threshold. With the luma weights 0.2126, 0.7152 and 0.0722, qRgb(13,
// 163, 113) gives 2.7638 + 116.5776 + 8.1586 = 127.5, exactly half of 255, and so is not ink. Blue
// at alpha 138 over white becomes (117, 117, 255) with luma about 126.96, which is ink; at alpha
// 137 it is (118, 118, 255) with about 127.89, which is not.
const PixelCase pixelCases[] = {
    {"Black", qRgb(0, 0, 0), true},
    {"Blue", qRgb(0, 0, 255), true},
    {"Red", qRgb(255, 0, 0), true},
    {"DarkGreen", qRgb(0, 150, 80), true},
    {"Green", qRgb(0, 255, 0), false},
    {"Grey127", qRgb(127, 127, 127), true},
    {"Grey128", qRgb(128, 128, 128), false},
    {"ExactlyOneHalf", qRgb(13, 163, 113), false},
    {"White", qRgb(255, 255, 255), false},
    {"Yellow", qRgb(255, 255, 0), false},
    {"LightBlue", qRgb(200, 200, 255), false},
    {"Pink", qRgb(255, 190, 200), false},
    {"TransparentPaper", qRgba(255, 255, 255, 0), false},
    {"TransparentBlack", qRgba(0, 0, 0, 0), false},
    {"BlackAtAlpha128", qRgba(0, 0, 0, 128), true},
    {"BlackAtAlpha127", qRgba(0, 0, 0, 127), false},
    {"BlueAtAlpha138", qRgba(0, 0, 255, 138), true},
    {"BlueAtAlpha137", qRgba(0, 0, 255, 137), false},
};

TEST(QtPictureCodec, APixelIsAPathCellWhenItsLumaOverWhiteIsBelowOneHalf)
{
    std::vector<QRgb> colours;
    std::vector<int> ink;
    for (const PixelCase& c : pixelCases) {
        // Taken before the colour is added, so the size is the index this colour is about to get.
        if (c.ink)
            ink.push_back(int(colours.size()));
        colours.push_back(c.colour);
    }
    const GridSize size{int(colours.size()), 1};
    for (const Form& form : pngForms(colours)) {
        SCOPED_TRACE(form.name);
        const PictureRead read = codec.decode(form.png);
        // Stops here on a failed read, with its reason, rather than comparing cells that mean
        // nothing.
        ASSERT_TRUE(read.ok) << reasonString(read.failure);
        ASSERT_EQ(read.cells.size(), size);
        // Cell by cell first, so that a failure names the colour; the comparison of the whole set
        // follows.
        for (std::size_t i = 0; i < std::size(pixelCases); ++i)
            EXPECT_EQ(read.cells.test(int(i)), pixelCases[i].ink) << pixelCases[i].name;
        EXPECT_EQ(read.cells, cellsOf(size, ink));
        EXPECT_FALSE(read.plainBlueOnWhite);
    }
}

TEST(QtPictureCodec, GreyPicturesAtTheThreshold)
{
    QImage grey(4, 1, QImage::Format_Grayscale8);
    const uchar levels[] = {0, 127, 128, 255};
    for (int x = 0; x < 4; ++x)
        grey.scanLine(0)[x] = levels[x];
    struct Case {
        const char* format;
        QImage image;
    };
    // The 16-bit form keeps the same split: 127 * 257 = 32639 is below half of 65535 and 128 * 257
    // = 32896 is above it, so cells 0 and 1 are expected from all three.
    const Case cases[] = {{"PNG", grey}, {"PGM", grey}, {"PNG", grey.convertToFormat(QImage::Format_Grayscale16)}};
    for (const Case& c : cases) {
        // Two of the cases are PNG, so the trace adds the pixel format's number to tell them
        // apart.
        SCOPED_TRACE(std::string(c.format) + " of format " + std::to_string(int(c.image.format())));
        const PictureRead read = codec.decode(saved(c.image, c.format));
        ASSERT_TRUE(read.ok) << reasonString(read.failure);
        EXPECT_EQ(read.cells, cellsOf({4, 1}, {0, 1}));
    }
}

// ---- Each format ----------------------------------------------------------------

// A 16 x 16 picture: white, a blue 8 x 8 square in the top left and a black
// one in the bottom right, each lying on the 8 x 8 blocks of a JPEG.
QImage twoSquares(QImage::Format format)
{
    QImage image(16, 16, format);
    image.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 255));
            image.setPixel(x + 8, y + 8, qRgb(0, 0, 0));
        }
    return image;
}

// The cells that twoSquares paints, worked out apart from the image. The black square starts at
// row 8, column 8, which is cell 8 * 16 + 8 = 136.
EdgeCells twoSquaresCells()
{
    EdgeCells cells({16, 16});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            cells.set(y * 16 + x);
            cells.set((y + 8) * 16 + x + 8);
        }
    return cells;
}

TEST(QtPictureCodec, ReadsEachFormat)
{
    struct Case {
        const char* format;
        QImage::Format pixels;
        int quality;
    };
    // The PNG cases differ in the pixel form handed to Qt's writer: with and without alpha, 24
    // bits and 64 bits a pixel. JPEG alone is given a quality, the highest, to keep its losses
    // small; its colours need only fall on the right side of the threshold.
    const Case cases[] = {{"PNG", QImage::Format_RGB32, -1},    {"PNG", QImage::Format_ARGB32, -1},
                          {"JPEG", QImage::Format_RGB32, 100},  {"BMP", QImage::Format_RGB32, -1},
                          {"PPM", QImage::Format_RGB32, -1},    {"PNG", QImage::Format_RGB888, -1},
                          {"PNG", QImage::Format_RGBA64, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " of format " + std::to_string(int(c.pixels)));
        const PictureRead read = codec.decode(saved(twoSquares(c.pixels), c.format, c.quality));
        ASSERT_TRUE(read.ok) << reasonString(read.failure);
        EXPECT_EQ(read.cells, twoSquaresCells());
        // A successful read must also leave a failure whose text is empty.
        EXPECT_TRUE(reasonString(read.failure).empty());
    }
}

TEST(QtPictureCodec, OneBitPictures)
{
    // 70 wide, so a row is a long run of bytes and then part of one: the top
    // row dark, dark pixels at both ends of the others' runs.
    const GridSize size{70, 3};
    std::vector<int> dark;
    for (int i = 0; i < 70; ++i)
        dark.push_back(i);
    // Row 1 has columns 64 and 69 dark, row 2 columns 5 and 69. A row of 70 pixels takes eight
    // full bytes and six bits, so column 64 is the first pixel of the partial byte and column 69
    // the last one used; the bits after it must not turn into cells.
    dark.insert(dark.end(), {70 + 64, 70 + 69, 140 + 5, 140 + 69});
    struct Case {
        const char* format;
        bool blackFirst; // the palette's colour 0 is the ink
    };
    // PNG and PBM are read with the first pixel in a byte's high bit, XBM in its low bit.
    const Case cases[] = {{"PNG", false}, {"PNG", true}, {"PBM", false}, {"XBM", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.blackFirst ? ", black first" : ""));
        QImage mono(size.width, size.height, QImage::Format_Mono);
        const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
        mono.setColorTable(c.blackFirst ? QList<QRgb>{black, white} : QList<QRgb>{white, black});
        // The index of white: 1 when black comes first in the palette, otherwise 0. The ink is
        // then 1 - paper, so the same picture is drawn with its bits inverted, and a reader that
        // took a set bit for ink without looking at the palette would fail.
        const uint paper = c.blackFirst ? 1 : 0;
        mono.fill(paper);
        for (int i : dark)
            mono.setPixel(i % size.width, i / size.width, 1 - paper);
        const PictureRead read = codec.decode(saved(mono, c.format));
        ASSERT_TRUE(read.ok) << reasonString(read.failure);
        EXPECT_EQ(read.cells, cellsOf(size, dark));
        EXPECT_FALSE(read.plainBlueOnWhite) << "black is not the program's blue";
    }
}

// ---- Plain blue on white --------------------------------------------------------

TEST(QtPictureCodec, PlainBlueOnWhiteOnlyWhenEveryPixelIsExactlyOneOfThem)
{
    const QRgb white = qRgb(255, 255, 255), blue = qRgb(0, 0, 255);
    struct Case {
        const char* name;
        QRgb other; // a third pixel beside a white and a blue one
        bool plain;
    };
    // White and blue are always in the row, so the third pixel alone decides. One step in one
    // channel, or an alpha of 254, is enough to make the picture not plain, even where the cells
    // come out the same.
    const Case cases[] = {
        {"White", white, true},
        {"Blue", blue, true},
        {"AntiAliasedEdge", qRgb(128, 128, 255), false},
        {"OffBlue", qRgb(0, 0, 254), false},
        {"BlueNotQuiteOpaque", qRgba(0, 0, 255, 254), false},
        {"WhiteNotQuiteOpaque", qRgba(255, 255, 255, 254), false},
        {"TransparentPaper", qRgba(255, 255, 255, 0), false},
        {"Black", qRgb(0, 0, 0), false},
        {"NearWhite", qRgb(255, 255, 254), false},
    };
    // Both forms are tried, since a palette picture can be judged by its colour table and a
    // true-colour one only by its pixels. In the White and Blue cases the palette holds the same
    // colour twice.
    for (const Case& c : cases)
        for (const Form& form : pngForms({white, blue, c.other})) {
            SCOPED_TRACE(std::string(c.name) + " " + form.name);
            const PictureRead read = codec.decode(form.png);
            ASSERT_TRUE(read.ok) << reasonString(read.failure);
            EXPECT_EQ(read.plainBlueOnWhite, c.plain);
        }
    // Only the colours of pixels count, not those a palette holds besides.
    for (const bool blackPixel : {false, true}) {
        SCOPED_TRACE(blackPixel ? "one bit, a black pixel" : "one bit, black in the palette only");
        QImage mono(9, 2, QImage::Format_Mono);
        mono.setColorTable({white, qRgb(0, 0, 0)});
        mono.fill(0);
        // The last pixel of the picture, in the second byte of the second row, so a check that
        // stops early or skips the partial byte misses it. Without it the picture is white
        // throughout, which counts as plain although no pixel is blue.
        if (blackPixel)
            mono.setPixel(8, 1, 1);
        const PictureRead read = codec.decode(saved(mono, "PNG"));
        ASSERT_TRUE(read.ok) << reasonString(read.failure);
        EXPECT_EQ(read.plainBlueOnWhite, !blackPixel);
    }
    const PictureRead jpeg = codec.decode(saved(twoSquares(QImage::Format_RGB32), "JPEG", 100));
    ASSERT_TRUE(jpeg.ok) << reasonString(jpeg.failure);
    EXPECT_FALSE(jpeg.plainBlueOnWhite) << "a JPEG's blue is never exact";
}

// ---- Pictures refused --------------------------------------------------------------

std::string bigEndian(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The CRC-32 that PNG chunks carry, worked out bit by bit from the low end. 0u - (crc & 1u) is all
// ones when the low bit is set and zero otherwise, so the constant is mixed in only for a set bit.
// Empty input gives 0.
std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers the type and the data. An empty
// chunk such as IEND thus has length 0 but still a checksum of its four type letters.
std::string pngChunk(const std::string& type, const std::string& data)
{
    return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG header that claims a size, with no pixels after it: any attempt to
// decode it fails, so a refusal naming its size comes from the header alone.
std::string pngClaiming(std::uint32_t width, std::uint32_t height)
{
    // The length is given because the bytes contain zeros, at which the string would otherwise
    // end. With the two sizes they make up the 13 bytes of an IHDR chunk.
    const std::string rgb8("\x08\x02\x00\x00\x00", 5);
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", bigEndian(width) + bigEndian(height) + rgb8) +
           pngChunk("IDAT", "") + pngChunk("IEND", "");
}

std::string whitePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return saved(image, "PNG");
}

TEST(QtPictureCodec, APictureLargerThan4096ASideIsRefusedNamingItsSize)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string error; // empty: read
    };
    // Each side is tried at 4096, which is still read, and at 4097, with the other side 1 to keep
    // the pictures small. The two header cases claim far more pixels than they hold, and the PPM
    // is followed by a single pixel.
    const Case cases[] = {
        {"4096Wide", whitePng(4096, 1), ""},
        {"4096High", whitePng(1, 4096), ""},
        {"4097Wide", whitePng(4097, 1), "It is 4097 x 1 pixels, larger than 4096 a side"},
        {"4097High", whitePng(1, 4097), "It is 1 x 4097 pixels, larger than 4096 a side"},
        {"HeaderOfAHugePng", pngClaiming(100000, 100000), "It is 100000 x 100000 pixels, larger than 4096 a side"},
        {"HeaderOfAHugePpm", "P6\n5000 20\n255\n\xff\xff\xff",
         "It is 5000 x 20 pixels, larger than 4096 a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRead read = codec.decode(c.bytes);
        // An empty error stands for success, so one table covers both the pictures read and those
        // refused.
        EXPECT_EQ(read.ok, c.error.empty());
        EXPECT_EQ(reasonString(read.failure), c.error);
    }
}

TEST(QtPictureCodec, BytesThatAreNoPictureGiveTheReason)
{
    const std::string png = whitePng(8, 8);
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // Garbage is given its length of 12, as its third byte is zero. PngCutShort expects the cut to
    // fall inside the pHYs chunk that Qt's writer puts after the header; if the writer's chunks or
    // the file's length change, the cut moves and so does the text. PngHeaderOnly claims 8 x 8,
    // within the limit, so its refusal comes from the pixels and not from the size.
    const Case cases[] = {
        {"Empty", "", "It is empty, not a picture"},
        {"Text", " 0 \r\n 21 \r\n", reasonString(Failure::of(FailureReason::NotAnImage))},
        {"Garbage", std::string("\x01\xfe\x00\x7f garbage", 12), reasonString(Failure::of(FailureReason::NotAnImage))},
        {"PngCutShort", png.substr(0, png.size() / 2),
         "It is damaged or cut short: its PNG chunk \"pHYs\" claims 9 bytes, more than the file holds"},
        {"PngHeaderOnly", pngClaiming(8, 8), "It can't be read as a picture: unable to read image data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRead read = codec.decode(c.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(reasonString(read.failure), c.error);
    }
}

// ---- The program's PNG ----------------------------------------------------------

TEST(QtPictureCodec, ItsPngReadsBackAsTheSameCellsBlueOnWhite)
{
    struct Case {
        GridSize size;
        std::vector<int> path;
    };
    std::vector<int> every3rd;
    for (int i = 0; i < 37 * 20; i += 3)
        every3rd.push_back(i);
    // Covers one cell with and without ink, a picture that is all path, and sizes whose rows do
    // not fill whole bytes. In 37 x 20, cells 36 and 37 are the end of one row and the start of
    // the next, and 739 is the last cell. In 130 x 2, cells 63 and 64 lie on either side of a
    // 64-bit boundary, and 130 + 127 is column 127 of row 1.
    const Case cases[] = {
        {{1, 1}, {}}, {{1, 1}, {0}}, {{3, 2}, {0, 4, 5}}, {{3, 2}, {0, 1, 2, 3, 4, 5}},
        {{37, 20}, every3rd}, {{37, 20}, {0, 36, 37, 739}}, {{130, 2}, {63, 64, 129, 130 + 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + ", " +
                     std::to_string(c.path.size()) + " path cells");
        const EdgeCells cells = cellsOf(c.size, c.path);
        const std::string png = codec.encodePng(cells);
        // Stops unless the file starts with the PNG signature, so that the later checks are about
        // a PNG and not another format the codec can read.
        ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");

        const PictureRead read = codec.decode(png);
        ASSERT_TRUE(read.ok) << reasonString(read.failure);
        EXPECT_EQ(read.cells, cells);
        EXPECT_TRUE(read.plainBlueOnWhite);

        // Exactly the two colours, pixel for pixel, as any reader sees them.
        const QImage image = QImage::fromData(QByteArray::fromStdString(png)).convertToFormat(QImage::Format_ARGB32);
        // The size has to match before pixels are read, or the loop would ask for some outside the
        // image.
        ASSERT_EQ(image.size(), QSize(c.size.width, c.size.height));
        for (int i = 0; i < c.size.cellCount(); ++i)
            EXPECT_EQ(image.pixel(i % c.size.width, i / c.size.width), cells.test(i) ? 0xff0000ffu : 0xffffffffu)
                << i;
        // A bit a pixel at most, beside the chunks around them.
        EXPECT_LT(png.size(), std::size_t(c.size.cellCount() / 8 + 200));
    }
}

} // namespace
